#include "common/title_pattern.h"

// One walk from left to right, never going back: a "*" commits to the first
// occurrence of the character after it.
bool MatchTitlePattern(std::u32string_view text, std::u32string_view pattern) {
    if (pattern.empty()) return false;
    std::size_t t = 0;
    for (std::size_t p = 0; p < pattern.size();) {
        if (pattern[p] == U'*') {
            if (p + 1 == pattern.size()) return true;
            const std::size_t found = text.find(pattern[p + 1], t);
            if (found == std::u32string_view::npos) return false;
            t = found + 1;
            p += 2;
            continue;
        }
        if (t == text.size()) return false;
        if (pattern[p] != U'?' && pattern[p] != text[t]) return false;
        ++t;
        ++p;
    }
    return t == text.size();
}
