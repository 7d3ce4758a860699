#pragma once
#include <string>

// Appends one code point as UTF-8; anything beyond U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);
