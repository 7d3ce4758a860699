/*
 * Converts a hive between its in-memory keys and a line-based text file. Parser::Run walks logical
 * lines, which are physical lines joined where a hex list continues with a trailing backslash. It
 * needs the header as the first line, then [key] lines that choose the current key, then name=data
 * lines that set values on that key, then the trailer with only blank lines after it. Writing goes
 * the other way: FormatKeyText renders one key's section, and JoinHiveText wraps any set of
 * section texts in the header and trailer, so a caller can keep per-key texts and join them again
 * without formatting every key.
 */
#include "platform/registry_text.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace platform::registry {
namespace {

// Digits are lowercase on output; HexValue reads either case back.
constexpr char kHexDigits[] = "0123456789abcdef";

// Only the reason is carried; the parser adds the line number from where the logical line began.
struct Fault {
    std::string reason;
};

// Control characters and DEL make a text unfit for the quoted form, because a newline inside it
// would split the line; such strings are written as hex lists instead.
bool IsPlainText(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Appends runs of plain characters whole: a write formats the whole store.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (size_t start = 0;;) {
        // When no special character remains, special is npos and substr clamps the length, so the
        // rest is appended whole. Only backslash and double quote are escaped, the two escapes
        // ReadQuoted accepts: say "hi" is written as "say \"hi\"".
        const size_t special = text.find_first_of("\\\"", start);
        out.append(text.substr(start, special - start));
        if (special == std::string_view::npos) break;
        out += '\\';
        out += text[special];
        start = special + 1;
    }
    out += '"';
}

// Two digits per byte, separated by commas, with no trailing comma: bytes 0x0a and 0xff give
// 0a,ff. No bytes give an empty string, which ReadHexBytes reads back as no bytes.
std::string HexList(std::string_view bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ',';
        auto b = static_cast<unsigned char>(bytes[i]);
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 0xF];
    }
    return out;
}

std::string FormatOtherData(const Value& value) {
    // Only a DWord-typed value of exactly four bytes is written as a number, so 255 becomes
    // dword:000000ff. A DWord of another length falls through to the hex(type) form, which keeps
    // all its bytes.
    if (const auto number = value.AsDWord()) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "dword:%08x", *number);
        return buffer;
    }
    if (value.type == ValueType::Binary) return "hex:" + HexList(value.data);
    char prefix[24];
    // Every other type, including a String that is not plain text, is written with its numeric
    // type in lowercase hex. ParseData reads that back with base 16 into the same type.
    std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
    return prefix + HexList(value.data);
}

void AppendData(std::string& out, const Value& value) {
    // A String is quoted only when plain; otherwise FormatOtherData keeps both its bytes and its
    // type.
    if (value.type == ValueType::String && IsPlainText(value.data)) {
        AppendQuoted(out, value.data);
        return;
    }
    out += FormatOtherData(value);
}

// ---- reading -------------------------------------------------------------

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at the start of `in`; advances past the closing quote.
bool ReadQuoted(std::string_view& in, std::string& out, Fault& fault) {
    if (in.empty() || in[0] != '"') {
        fault.reason = "expected a quoted name or text";
        return false;
    }
    out.clear();
    for (size_t i = 1; i < in.size(); ++i) {
        char c = in[i];
        if (c == '"') {
            in.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\') {
            // A backslash as the last character has no character left to escape, so it is reported
            // as an unknown escape.
            if (i + 1 >= in.size() || (in[i + 1] != '\\' && in[i + 1] != '"')) {
                fault.reason = "unknown escape in a quoted text";
                return false;
            }
            c = in[++i];
        }
        out += c;
    }
    fault.reason = "quoted text without its closing quote";
    return false;
}

// A list of only blanks reads as no bytes. Otherwise each byte is exactly two hex digits of either
// case, with blanks allowed around the commas. For example, "0a, FF" gives 0x0a and 0xff. "0a,"
// fails because another byte must follow each comma, and "abc" fails on the lone "c".
bool ReadHexBytes(std::string_view in, std::string& out, Fault& fault) {
    out.clear();
    while (!in.empty() && (in.front() == ' ' || in.front() == '\t')) in.remove_prefix(1);
    if (in.empty()) return true;
    for (;;) {
        while (!in.empty() && (in.front() == ' ' || in.front() == '\t')) in.remove_prefix(1);
        if (in.size() < 2 || HexValue(in[0]) < 0 || HexValue(in[1]) < 0) {
            fault.reason = "bad byte in a hex list";
            return false;
        }
        out += static_cast<char>(HexValue(in[0]) * 16 + HexValue(in[1]));
        in.remove_prefix(2);
        while (!in.empty() && (in.front() == ' ' || in.front() == '\t')) in.remove_prefix(1);
        if (in.empty()) return true;
        if (in.front() != ',') {
            fault.reason = "hex list bytes must be separated by commas";
            return false;
        }
        in.remove_prefix(1);
    }
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Everything after '=' must be one data form. The prefixes are tried in order, so "hex(" is
// checked only after "hex:" fails to match.
bool ParseData(std::string_view in, Value& value, Fault& fault) {
    if (!in.empty() && in[0] == '"') {
        std::string text;
        if (!ReadQuoted(in, text, fault)) return false;
        if (!in.empty()) {
            fault.reason = "text after the closing quote";
            return false;
        }
        value = Value::String(std::move(text));
        return true;
    }
    if (StartsWith(in, "dword:")) {
        in.remove_prefix(6);
        std::uint32_t n = 0;
        auto [end, error] = std::from_chars(in.data(), in.data() + in.size(), n, 16);
        // There must be one to eight hex digits and nothing after them. "dword:ff" gives 255,
        // while "dword:000000001" is refused for its length even though its value fits.
        if (error != std::errc() || end != in.data() + in.size() || in.empty() || in.size() > 8) {
            fault.reason = "dword needs one to eight hex digits";
            return false;
        }
        value = Value::DWord(n);
        return true;
    }
    if (StartsWith(in, "hex:")) {
        // ReadHexBytes clears value.data before filling it.
        value.type = ValueType::Binary;
        return ReadHexBytes(in.substr(4), value.data, fault);
    }
    if (StartsWith(in, "hex(")) {
        // The type digits run from after "hex(" to the first "):". For "hex(b):01" they are "b",
        // giving type 11 and the single byte 0x01.
        auto close = in.find("):");
        std::uint32_t type = 0;
        auto digits = in.substr(4, close == std::string_view::npos ? 0 : close - 4);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), type, 16);
        if (close == std::string_view::npos || digits.empty() || error != std::errc() ||
            end != digits.data() + digits.size()) {
            fault.reason = "bad type in hex(...)";
            return false;
        }
        value.type = static_cast<ValueType>(type);
        return ReadHexBytes(in.substr(close + 2), value.data, fault);
    }
    fault.reason = "unknown value form (expected \"text\", dword: or hex:)";
    return false;
}

// m_current is the key named by the latest [key] line; a value line before any such line is
// refused.
class Parser {
  public:
    Parser(std::string_view text, Hive hive, HiveData& out)
        : m_text(text), m_hive(hive), m_out(out) {}

    ParseOutcome Run() {
        // A UTF-8 byte order mark at the very start is skipped.
        if (StartsWith(m_text, "\xEF\xBB\xBF")) m_text.remove_prefix(3);
        if (m_text.empty()) return Failed(1, "the file is empty");
        std::string line;
        bool sawHeader = false;
        bool sawTrailer = false;
        // m_lineStart is the first physical line of the current logical line, so a fault in a
        // continued hex list points where the list began. Faults found after the loop use
        // m_lineNumber, the last line read.
        while (NextLogicalLine(line)) {
            // After the trailer only blank lines may follow; even a ';' comment there fails.
            if (sawTrailer && !IsBlank(line))
                return Failed(m_lineStart, "text after the closing line");
            if (!sawHeader) {
                // The header must be the very first line, exactly; a blank line or a comment
                // before it fails.
                if (line != kHiveFileHeader)
                    return Failed(m_lineStart, "the first line is not REGEDIT4");
                sawHeader = true;
                continue;
            }
            if (line == kHiveFileTrailer) {
                sawTrailer = true;
                continue;
            }
            Fault fault;
            if (!ParseLine(line, fault)) return Failed(m_lineStart, fault.reason);
        }
        // m_complete is false when the final line has no newline, so a file must end with one and
        // text that stops mid-line is refused.
        if (!m_complete) return Failed(m_lineNumber, "the last line is cut short");
        if (!sawTrailer)
            return Failed(m_lineNumber, "the closing line \"; end of settings\" is missing");
        // The root holds nothing of its own unless it has values, and it is
        // written only then: a bare root line reads as no key.
        if (const Key* root = m_out.Find(""); root != nullptr && root->values.empty())
            m_out.Remove("");
        return {};
    }

  private:
    static bool IsBlank(std::string_view line) {
        return line.find_first_not_of(" \t") == std::string_view::npos;
    }

    // Joins continuation lines; strips CR. False at the end of the text.
    bool NextLogicalLine(std::string& line) {
        line.clear();
        // A trailing newline leaves m_pos equal to the size, so no empty extra line is produced
        // after it.
        if (m_pos >= m_text.size()) return false;
        m_lineStart = m_lineNumber + 1;
        for (;;) {
            size_t end = m_text.find('\n', m_pos);
            m_complete = end != std::string_view::npos;
            if (!m_complete) end = m_text.size();
            std::string_view piece = m_text.substr(m_pos, end - m_pos);
            m_pos = end + (m_complete ? 1 : 0);
            ++m_lineNumber;
            if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
            if (!line.empty())
                piece.remove_prefix(std::min(piece.find_first_not_of(" \t"), piece.size()));
            const bool continues = !piece.empty() && piece.back() == '\\' && IsHexLine(line, piece);
            if (continues) piece.remove_suffix(1);
            line.append(piece);
            // A continuation on the last line of the text still ends the logical line, and
            // m_complete then decides whether the text was cut short.
            if (!continues || m_pos >= m_text.size()) return true;
        }
    }

    // Only hex lists continue; a quoted text may itself end in a backslash.
    static bool IsHexLine(std::string_view soFar, std::string_view piece) {
        // Once a line has started, only its first piece decides. The name scan steps over escaped
        // characters, so an escaped quote does not end the name.
        std::string_view line = soFar.empty() ? piece : soFar;
        size_t data = 0;
        if (StartsWith(line, "@=")) {
            data = 2;
        } else if (StartsWith(line, "\"")) {
            size_t i = 1;
            while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2u : 1u;
            if (i + 1 >= line.size() || line[i + 1] != '=') return false;
            data = i + 2;
        } else {
            return false;
        }
        return StartsWith(line.substr(data), "hex");
    }

    bool ParseLine(std::string_view line, Fault& fault) {
        // Blank lines and lines starting with ';' are comments and set nothing.
        if (IsBlank(line) || line[0] == ';') return true;
        if (line[0] == '[') return ParseSection(line, fault);
        if (m_current == nullptr) {
            fault.reason = "a value before the first [key] line";
            return false;
        }
        std::string name;
        // '@' names the default value, which is stored with an empty name; FormatKeyText writes an
        // empty name back as '@'.
        if (line[0] == '@') {
            line.remove_prefix(1);
        } else if (!ReadQuoted(line, name, fault)) {
            return false;
        }
        if (line.empty() || line[0] != '=') {
            fault.reason = "expected '=' after the value name";
            return false;
        }
        line.remove_prefix(1);
        Value value;
        if (!ParseData(line, value, fault)) return false;
        // SetValue matches names without regard to case, so when a name repeats in the file the
        // last data wins.
        m_current->SetValue(name, std::move(value));
        return true;
    }

    bool ParseSection(std::string_view line, Fault& fault) {
        if (line.back() != ']') {
            fault.reason = "a [key] line without its closing bracket";
            return false;
        }
        // The line is non-empty and starts with '['. In the CurrentUser hive,
        // [HKEY_CURRENT_USER\Software\App] creates Software\App, and a bare root line creates the
        // root key. A short name such as HKCU is refused, because RootName gives only the long
        // form.
        std::string_view path = line.substr(1, line.size() - 2);
        const std::string_view root = RootName(m_hive);
        const auto rootEnd = path.find('\\');
        const auto rootPart = path.substr(0, rootEnd);
        if (FoldCase(rootPart) != FoldCase(root)) {
            fault.reason = "a key outside " + std::string(root);
            return false;
        }
        path = rootEnd == std::string_view::npos ? std::string_view{} : path.substr(rootEnd + 1);
        // Create also makes any missing ancestors, so a key is present even when its parents have
        // no section of their own.
        m_current = &m_out.Create(path);
        return true;
    }

    ParseOutcome Failed(size_t line, std::string reason) {
        return {false, line, std::move(reason)};
    }

    std::string_view m_text;
    Hive m_hive;
    HiveData& m_out;
    Key* m_current = nullptr;
    size_t m_pos = 0;
    size_t m_lineNumber = 0;
    size_t m_lineStart = 0;
    bool m_complete = true;
};

}  // namespace

// out is filled as lines are read, so after a failure it may still hold the keys parsed before the
// fault.
ParseOutcome ParseHiveText(std::string_view text, Hive hive, HiveData& out) {
    return Parser(text, hive, out).Run();
}

std::string FormatKeyText(const Key& key, Hive hive) {
    std::string out;
    // A root without values yields no text, which matches Run dropping a bare root. Every other
    // key gets a section even when it has no values, so empty keys survive a round trip.
    if (key.path.empty() && key.values.empty()) return out;
    // The leading newline puts a blank line before each section.
    out += "\n[";
    out += RootName(hive);
    if (!key.path.empty()) {
        out += '\\';
        out += key.path;
    }
    out += "]\n";
    for (const auto& [name, value] : key.values) {
        if (name.empty())
            out += '@';
        else
            AppendQuoted(out, name);
        out += '=';
        AppendData(out, value);
        out += '\n';
    }
    return out;
}

std::string JoinHiveText(std::size_t keyTextBytes,
                         const std::vector<const std::string*>& keyTexts) {
    std::string out;
    // The three extra bytes are the newlines after the header, after the last section and after
    // the trailer.
    out.reserve(kHiveFileHeader.size() + keyTextBytes + kHiveFileTrailer.size() + 3);
    out += kHiveFileHeader;
    out += '\n';
    for (const std::string* text : keyTexts) out += *text;
    out += '\n';
    out += kHiveFileTrailer;
    out += '\n';
    return out;
}

// Formats every key afresh, in the order Keys() yields them; texts is filled completely before any
// pointer into it is taken.
std::string FormatHiveText(const HiveData& data, Hive hive) {
    std::vector<std::string> texts;
    std::vector<const std::string*> order;
    std::size_t bytes = 0;
    texts.reserve(data.Keys().size());
    for (const auto& [folded, key] : data.Keys()) {
        texts.push_back(FormatKeyText(key, hive));
        bytes += texts.back().size();
    }
    for (const std::string& text : texts) order.push_back(&text);
    return JoinHiveText(bytes, order);
}

}  // namespace platform::registry
