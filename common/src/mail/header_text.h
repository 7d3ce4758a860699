#pragma once
// Header values that would not fit a header line as they are: long
// recipient lists are folded after a comma, and a subject with bytes above
// 127 (or one too long for a line) becomes RFC 2047 encoded words.
#include <string>
#include <vector>

// "a,b,c": folded onto continuation lines before a line passes 76 characters
// only when the whole would not fit in one SMTP line.
std::string JoinRecipients(std::size_t prefixLength, const std::vector<std::string>& entries);
// The text itself when it is ASCII and short enough; else "=?UTF-8?B?...?="
// words of whole characters, one a continuation line.
std::string EncodeHeaderText(const std::string& text);
