#pragma once
// Reading text one character at a time, whatever its encoding claims to be:
// a valid UTF-8 sequence gives its code point, any other byte stands for
// itself as a Latin-1 character (the 8-bit texts of older files).
#include <cstddef>
#include <string_view>

// The character at `pos`, advancing `pos` past it. `pos` must be before the end.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

// The text's characters.
std::u32string DecodeCodePoints(std::string_view text);
