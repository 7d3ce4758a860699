#include "common/quoted_printable.h"

namespace {

constexpr std::size_t kMaxSmtpLine = 998;
constexpr std::size_t kMaxEncodedLine = 76;
constexpr char kHex[] = "0123456789ABCDEF";

bool Literal(unsigned char byte) {
    return (byte >= 33 && byte <= 126 && byte != '=') || byte == ' ' || byte == '\t';
}

// One line (without its CR LF) encoded, soft-broken at kMaxEncodedLine.
void EncodeLine(const std::string& line, std::string& out) {
    std::size_t column = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        const bool last = i + 1 == line.size();
        // Blanks at a line's end would be stripped in transit.
        const bool literal = Literal(byte) && !(last && (byte == ' ' || byte == '\t'));
        const std::size_t width = literal ? 1 : 3;
        // Room for the "=" of a soft break, unless this ends the line.
        if (column + width > kMaxEncodedLine - (last ? 0 : 1)) {
            out += "=\r\n";
            column = 0;
        }
        if (literal) {
            out += static_cast<char>(byte);
        } else {
            out += '=';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
        column += width;
    }
}

}  // namespace

bool FitsSevenBit(const std::string& text) {
    std::size_t column = 0;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
        column = c == '\n' ? 0 : column + 1;
        if (column > kMaxSmtpLine + 1) return false;  // the CR is counted too
    }
    return true;
}

std::string EncodeQuotedPrintable(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        const bool hasEnd = end != std::string::npos;
        if (!hasEnd) end = text.size();
        EncodeLine(text.substr(start, end - start), out);
        if (hasEnd) out += "\r\n";
        start = hasEnd ? end + 2 : end;
    }
    return out;
}
