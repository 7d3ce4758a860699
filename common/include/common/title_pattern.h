#pragma once
// The "*"/"?" pattern mode of window-title searches (see WildcardCompare).
#include <string_view>

bool MatchTitlePattern(std::u32string_view text, std::u32string_view pattern);
