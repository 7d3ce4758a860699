#pragma once
// White space as the C locale knows it (blank, tab, line feed, vertical tab,
// form feed, carriage return), whatever locale the process runs in.
#include <algorithm>
#include <string>
#include <string_view>

inline bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text with each CR and LF made a blank: a description sent as one line
// of a reply must not end it early.
inline std::string OnOneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

inline std::string_view TrimAsciiSpace(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
    return text;
}
