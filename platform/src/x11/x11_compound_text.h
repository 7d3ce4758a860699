#pragma once
// Text properties of other programs as UTF-8: COMPOUND_TEXT (the ISO 2022
// subset X clients write: Latin and other ISO 8859 sets, the CJK double-byte
// sets, UTF-8 segments), STRING (Latin-1) and UTF8_STRING.
#include <string>
#include <string_view>

namespace platform::x11 {

// Bytes that cannot be decoded become U+FFFD; the result is always UTF-8.
std::string CompoundTextToUtf8(std::string_view text);
std::string Latin1ToUtf8(std::string_view text);
// Keeps valid UTF-8 and replaces every invalid sequence by U+FFFD.
std::string SanitizeUtf8(std::string_view text);

}  // namespace platform::x11
