/*
 * Finds the first top-level window whose title matches a pattern, by exact equality, by a title
 * pattern compared code point by code point, or by a regular expression. TitleMatcher prepares the
 * pattern once, and FirstMatch hands a visitor to a window source that skips untitled, hidden and,
 * unless asked for, owned windows. Titles are cut to 255 code points before they are compared. The
 * platform entry points pass platform::EnumTopLevelWindows, while the In variants take any source.
 * FindWindowByExactTitleIn compares whole titles and applies none of these filters.
 */
#include "common/window_lookup.h"

#include <memory>

#include "common/classic_regex.h"
#include "common/title_pattern.h"
#include "common/utf8_decode.h"
#include "platform/display.h"

namespace {

// Counted in code points, not bytes.
constexpr std::size_t kTitleCharacters = 255;

// Titles are read as into a 256-byte buffer of characters: longer ones are cut.
std::string CutTitle(const std::string& title) {
    // Each NextCodePoint call moves pos past one character, so pos ends on a character boundary
    // and a multibyte character is never split; a 300-character ASCII title keeps its first 255
    // bytes.
    std::size_t pos = 0;
    for (std::size_t n = 0; n < kTitleCharacters && pos < title.size(); ++n)
        NextCodePoint(title, pos);
    return title.substr(0, pos);
}

// One pattern compiled once for a whole scan.
class TitleMatcher {
  public:
    // Regex mode needs wildcards as well: with wildcards off, regularExpression is ignored and the
    // title must equal the pattern exactly.
    TitleMatcher(std::string_view pattern, bool wildcards, bool regularExpression)
        : m_pattern(pattern), m_wildcards(wildcards), m_regex(wildcards && regularExpression) {
        // The regex is compiled, or the pattern decoded, here once, so scanning many windows does
        // not redo the work.
        if (m_regex)
            m_compiled = ClassicRegex::Compile(pattern);
        else if (wildcards)
            m_codePoints = DecodeCodePoints(pattern);
    }
    bool Matches(const std::string& title) const {
        if (!m_wildcards) return title == m_pattern;
        // A pattern that failed to compile matches no title.
        if (m_regex) return m_compiled && m_compiled->Search(title);
        return MatchTitlePattern(DecodeCodePoints(title), m_codePoints);
    }

  private:
    std::string m_pattern;
    bool m_wildcards;
    bool m_regex;
    std::unique_ptr<ClassicRegex> m_compiled;
    std::u32string m_codePoints;
};

HWND FirstMatch(const TopLevelWindowSource& source, const TitleMatcher& matcher,
                bool includeOwned) {
    HWND found = kNoWindow;
    source([&](const platform::TopLevelWindow& window) {
        // Returning true moves on to the next window; false is returned only once found is set, so
        // the first match wins.
        if (window.title.empty() || !window.visible) return true;
        if (window.owner != kNoWindow && !includeOwned) return true;
        if (!matcher.Matches(CutTitle(window.title))) return true;
        found = window.id;
        return false;
    });
    return found;
}

}  // namespace

// A null title gives kNoWindow; each int flag counts as true when nonzero.
HWND LookupWindowByTitle(const char* title, int includeChildren, int wildcards,
                         int regularExpressions) {
    if (title == nullptr) return kNoWindow;
    return FirstMatch(platform::EnumTopLevelWindows,
                      TitleMatcher(title, wildcards != 0, regularExpressions != 0),
                      includeChildren != 0);
}

HWND WildcardFindWindow(const char* pattern) {
    return WildcardFindWindowIn(platform::EnumTopLevelWindows, pattern);
}

HWND WildcardFindWindowIn(const TopLevelWindowSource& source, const char* pattern) {
    if (pattern == nullptr) return kNoWindow;
    // Wildcards and regex are both on here, and owned windows are always excluded.
    return FirstMatch(source, TitleMatcher(pattern, true, true), false);
}

// The regex is compiled on every call, and no title cut applies here.
bool WildcardCompare(std::string_view text, std::string_view pattern, int regularExpression) {
    if (regularExpression) {
        auto regex = ClassicRegex::Compile(pattern);
        return regex && regex->Search(text);
    }
    return MatchTitlePattern(DecodeCodePoints(text), DecodeCodePoints(pattern));
}

std::string GetWindowTextA(HWND window) {
    auto title = platform::ReadWindowTitle(window);
    // A window whose title cannot be read gives an empty string.
    return title ? CutTitle(*title) : std::string();
}

HWND FindWindowByExactTitle(const std::string& title) {
    return FindWindowByExactTitleIn(platform::EnumTopLevelWindows, title);
}

// The full title is compared byte for byte, so hidden and untitled windows count too; an empty
// title matches the first untitled window.
HWND FindWindowByExactTitleIn(const TopLevelWindowSource& source, const std::string& title) {
    HWND found = kNoWindow;
    source([&](const platform::TopLevelWindow& window) {
        if (window.title != title) return true;
        found = window.id;
        return false;
    });
    return found;
}
