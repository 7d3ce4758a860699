// COMPOUND_TEXT is ISO 2022: escape sequences designate a character set into
// the left half (GL, bytes 0x21-0x7E) or the right half (GR, 0xA0-0xFF); the
// runs between them are converted with iconv from the matching encoding.
#include "x11_compound_text.h"

#include <iconv.h>

#include <cstdint>
#include <memory>

namespace platform::x11 {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";
constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kHighBit = 0x80;

struct SetName {
    char final;
    const char* encoding;
};

// ESC - F: 96-character sets.
constexpr SetName kSets96[] = {{'A', "ISO-8859-1"},  {'B', "ISO-8859-2"},  {'C', "ISO-8859-3"},
                               {'D', "ISO-8859-4"},  {'F', "ISO-8859-7"},  {'G', "ISO-8859-6"},
                               {'H', "ISO-8859-8"},  {'L', "ISO-8859-5"},  {'M', "ISO-8859-9"},
                               {'T', "TIS-620"},     {'V', "ISO-8859-10"}, {'Y', "ISO-8859-13"},
                               {'_', "ISO-8859-14"}, {'b', "ISO-8859-15"}, {'f', "ISO-8859-16"}};
// ESC $ ( F, ESC $ ) F (and the short ESC $ F): 94x94 sets, through EUC.
constexpr SetName kSets94x94[] = {
    {'A', "EUC-CN"}, {'B', "EUC-JP"}, {'C', "EUC-KR"}, {'@', "EUC-JP"}};
// ESC ( F, ESC ) F: 94-character sets; ASCII (and JIS Roman, near enough)
// is copied as it is.
// Katakana reach iconv as EUC-JP's single-shift form (0x8E, byte).
constexpr char kKatakana[] = "EUC-JP";
constexpr unsigned char kSingleShift2 = 0x8E;
constexpr SetName kSets94[] = {{'B', nullptr}, {'J', nullptr}, {'I', kKatakana}};

const char* Lookup(const SetName* table, std::size_t size, char final) {
    for (std::size_t i = 0; i < size; ++i)
        if (table[i].final == final) return table[i].encoding;
    return "";  // unknown: its bytes become replacement characters
}

std::string Convert(const char* encoding, const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-8", encoding);
    if (cd == reinterpret_cast<iconv_t>(-1)) return kReplacement;
    std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
    std::string out;
    std::string input = bytes;
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (done == static_cast<std::size_t>(-1) && outPtr == buffer) {
            // An invalid or cut byte: replace it and go on after it.
            out += kReplacement;
            ++in;
            --inLeft;
        }
    }
    return out;
}

class Decoder {
  public:
    std::string Run(std::string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte == kEscape) {
                Flush();
                i = Designate(text, i);
            } else {
                Take(byte);
                ++i;
            }
        }
        Flush();
        return m_out;
    }

  private:
    // Applies the escape sequence at `at`; returns where the text goes on.
    std::size_t Designate(std::string_view text, std::size_t at) {
        auto next = [&](std::size_t k) { return at + k < text.size() ? text[at + k] : '\0'; };
        const char a = next(1), b = next(2), c = next(3);
        const bool wide = a == '$' && (b == '(' || b == ')') && c != '\0';
        if (a == '%' && (b == 'G' || b == '@')) {
            m_utf8 = b == 'G';
        } else if (a == '(' && b != '\0') {
            m_gl = Lookup(kSets94, std::size(kSets94), b);
        } else if (a == ')' && b != '\0') {
            m_gr = Lookup(kSets94, std::size(kSets94), b);
        } else if (a == '-' && b != '\0') {
            m_gr = Lookup(kSets96, std::size(kSets96), b);
        } else if (wide) {
            (b == '(' ? m_gl : m_gr) = Lookup(kSets94x94, std::size(kSets94x94), c);
            return at + 4;
        } else if (a == '$' && (b == 'A' || b == 'B' || b == '@')) {
            m_gl = Lookup(kSets94x94, std::size(kSets94x94), b);
        } else {
            // Anything else (extended segments, direction marks) is not ours
            // to read: one replacement character, then past the escape.
            m_out += kReplacement;
            return at + 1;
        }
        return at + 3;
    }

    void Take(unsigned char byte) {
        if (m_utf8) {
            m_run += static_cast<char>(byte);
            return;
        }
        const bool right = (byte & kHighBit) != 0;
        // Designated sets are read in their right-half form: EUC encodings
        // and ISO 8859 take bytes with the high bit set.
        const char* encoding = right ? m_gr : m_gl;
        const bool control = (byte & ~kHighBit) < 0x20;
        if (control || (!right && encoding == nullptr)) {
            Flush();
            if (!right && (byte == '\t' || byte == '\n' || byte >= 0x20))
                m_out += static_cast<char>(byte);
            else if (byte != 0)
                m_out += kReplacement;
            return;
        }
        if (encoding != m_runEncoding) Flush();
        m_runEncoding = encoding;
        if (encoding == kKatakana) m_run += static_cast<char>(kSingleShift2);
        m_run += static_cast<char>(byte | kHighBit);  // the right-half form iconv reads
    }

    void Flush() {
        if (m_run.empty()) return;
        if (m_utf8)
            m_out += SanitizeUtf8(m_run);
        else if (m_runEncoding == nullptr || *m_runEncoding == '\0')
            for (std::size_t i = 0; i < m_run.size(); ++i) m_out += kReplacement;
        else
            m_out += Convert(m_runEncoding, m_run);
        m_run.clear();
    }

    const char* m_gl = nullptr;  // null: ASCII
    const char* m_gr = "ISO-8859-1";
    bool m_utf8 = false;
    const char* m_runEncoding = nullptr;
    std::string m_run;
    std::string m_out;
};

// The length of the valid UTF-8 sequence at `at`, or 0.
std::size_t ValidSequence(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
    std::uint32_t code = lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string CompoundTextToUtf8(std::string_view text) {
    return Decoder().Run(text);
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < kHighBit) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(kHighBit | (byte & 0x3F));
        }
    }
    return out;
}

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = ValidSequence(text, i);
        if (length == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace platform::x11
