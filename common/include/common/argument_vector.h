#pragma once
// Turns an argument text into an argument vector by the rules Windows
// programs apply to their own command lines, so that a command written for
// them means the same here without a shell:
//   - blanks and tabs separate arguments, except inside double quotes;
//   - a double quote starts or ends a quoted part and is removed;
//   - 2n backslashes before a quote give n backslashes, and the quote counts;
//   - 2n+1 backslashes before a quote give n backslashes and a literal quote;
//   - backslashes anywhere else are literal (so C:\dir\file stays whole);
//   - "" inside a quoted part gives a literal quote.
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> SplitArguments(std::string_view text);
