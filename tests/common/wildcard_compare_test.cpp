// Title matching: the "*"/"?" pattern mode and the classic regular expressions.
#include <gtest/gtest.h>

#include <string>

#include "common/window_lookup.h"

namespace {

// One table row: text, pattern, and whether WildcardCompare should report a match.
struct Case {
    const char* text;
    const char* pattern;
    bool matches;
};

class PatternMode : public ::testing::TestWithParam<Case> {};
// The last argument picks the mode: 0 here, 1 for the expressions below.
TEST_P(PatternMode, Matches) {
    EXPECT_EQ(WildcardCompare(GetParam().text, GetParam().pattern, 0), GetParam().matches)
        << GetParam().text << " ~ " << GetParam().pattern;
}
// Matching is case-sensitive and must cover the whole title. A star is not retried at a later
// position, so "*ab" fails on "aab"; "a**b" accepts "a*b" but not "ab"; an empty pattern matches
// nothing while "*" matches even an empty title; "?" takes one UTF-8 character, not one byte.
INSTANTIATE_TEST_SUITE_P(
    Titles, PatternMode,
    ::testing::Values(Case{"Untitled - Notepad", "*Notepad", true}, Case{"Calc", "Calc*", true},
                      Case{"Calculator", "Calc*", true}, Case{"aab", "*ab", false},
                      Case{"abc", "a?c", true}, Case{"abcd", "a?c", false},
                      Case{"ab", "a?c", false}, Case{"", "", false}, Case{"anything", "", false},
                      Case{"", "*", true}, Case{"x", "*", true}, Case{"Notepad", "notepad", false},
                      Case{"Notepad", "Notepad", true}, Case{"Note", "Notepad", false},
                      Case{"ab", "*b*", true}, Case{"a*b", "a**b", true}, Case{"ab", "a**b", false},
                      Case{"\xC3\xA9t\xC3\xA9", "?t?", true},
                      Case{"caf\xC3\xA9 bar", "*\xC3\xA9*", true}, Case{"xyz", "*q", false}));

class RegexMode : public ::testing::TestWithParam<Case> {};
TEST_P(RegexMode, Matches) {
    EXPECT_EQ(WildcardCompare(GetParam().text, GetParam().pattern, 1), GetParam().matches)
        << GetParam().text << " ~ " << GetParam().pattern;
}
// Expressions search anywhere unless anchored with ^ or $, and an empty expression matches any
// text. A ']' or '-' first in a class is literal and '.' takes one UTF-8 character. The invalid
// rows, an empty class range and ten nested groups among them, match nothing, while nine nested
// groups still work.
INSTANTIATE_TEST_SUITE_P(
    Titles, RegexMode,
    ::testing::Values(
        Case{"My Notes", "Note", true}, Case{"My Notes", "^Note", false},
        Case{"Notes", "^Note", true}, Case{"Notes", "s$", true}, Case{"Notes!", "s$", false},
        Case{"abc", "a.c", true}, Case{"ac", "a.c", false}, Case{"color", "colou?r", true},
        Case{"colour", "colou?r", true}, Case{"ac", "ab*c", true}, Case{"abbbc", "ab*c", true},
        Case{"ac", "ab+c", false}, Case{"abbc", "ab+c", true},
        Case{"Calculator", "^(Calc|Note)", true}, Case{"Notepad", "^(Calc|Note)pad$", true},
        Case{"Wordpad", "^(Calc|Note)pad$", false}, Case{"x9", "[0-9]", true},
        Case{"xy", "[0-9]", false}, Case{"abc", "^[^0-9]+$", true}, Case{"a]b", "[]]", true},
        Case{"a-b", "[-x]", true}, Case{"a.b", "a\\.b", true}, Case{"axb", "a\\.b", false},
        Case{"", "", true}, Case{"abc", "", true}, Case{"abab", "^(ab)*$", true},
        Case{"aba", "^(ab)*$", false}, Case{"", "^$", true},
        Case{"\xC3\xA9t\xC3\xA9", "^.t.$", true}, Case{"a|b", "a\\|b", true},
        Case{"b", "a|b|c", true}, Case{"d", "a|b|c", false}, Case{"aaa", "(a*)*$", true},
        Case{"x", "()", true},
        // invalid expressions match nothing
        Case{"abc", "(abc", false}, Case{"abc", "abc)", false}, Case{"abc", "*abc", false},
        Case{"abc", "a**", false}, Case{"abc", "[abc", false}, Case{"abc", "abc\\", false},
        Case{"abc", "[z-a]", false}, Case{"a", "((((((((((a))))))))))", false},
        Case{"a", "(((((((((a)))))))))", true}));

TEST(RegexMode, PathologicalPatternsRunInLinearTime) {
    // Backtracking matchers take exponential time on these.
    const std::string text(5000, 'a');
    // Thirty optional a's before thirty required ones can only match thirty a's by leaving every
    // optional part empty.
    std::string pattern;
    for (int i = 0; i < 30; ++i) pattern += "a?";
    for (int i = 0; i < 30; ++i) pattern += "a";
    EXPECT_TRUE(WildcardCompare(std::string(30, 'a'), "^" + pattern + "$", 1));
    // 5000 a's and then b, with no c anywhere, must fail without trying every split into a and aa.
    EXPECT_FALSE(WildcardCompare(text + "b", "^(a|aa)*c", 1));
    EXPECT_FALSE(WildcardCompare(text, "(a*)*b", 1));
    const std::string longOptional = [] {
        std::string p;
        for (int i = 0; i < 100'000; ++i) p += "a?";
        return p;
    }();
    // 100,000 optional parts in one expression still compile, and can match without taking any
    // character.
    EXPECT_TRUE(WildcardCompare("aaa", longOptional, 1));
}

}  // namespace
