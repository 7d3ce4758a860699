/*
 * Decodes UTF-8 one code point at a time: NextCodePoint reads the sequence at pos and moves pos
 * past it, and DecodeCodePoints calls it until the text ends. Any byte that does not start a
 * complete, shortest, in-range, non-surrogate sequence comes back as its own value, and pos moves
 * by one, so decoding always advances.
 */
#include "common/utf8_decode.h"

#include <string>

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

// pos must be below text.size(), because text[pos] is read unchecked.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07u, minimum = 0x10000;
    }
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return lead;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(byte)) {
            ++pos;
            return lead;
        }
        cp = (cp << 6) | (byte & 0x3Fu);
    }
    // Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is kept; E0 80 80 gives 0,
    // below 0x800, so only E0 is returned.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return lead;
    }
    pos += length;
    return cp;
}

std::u32string DecodeCodePoints(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) out += NextCodePoint(text, pos);
    return out;
}
