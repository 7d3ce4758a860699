#pragma once
// Hexadecimal digits of stored texts (scrambled secrets, task wrappers).
#include <string>

// 0-15 for a hex digit of either case, -1 for anything else.
inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Appends a byte as two upper-case hex digits.
inline void AppendHexByte(std::string& out, unsigned char byte) {
    constexpr const char* kDigits = "0123456789ABCDEF";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}
