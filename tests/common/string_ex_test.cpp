/*
 * Pins down the behaviour of the CStringEx helpers with fixed inputs and expected outputs:
 * case-insensitive and reverse searches, find-and-replace with a count of replacements, splitting
 * into fields by a delimiter or by opening and closing marks, editing at clamped positions,
 * trimming, construction, and loading a file into the string. The replace and field cases are
 * parameterised tables, so a new edge case is one more row. Out-of-range positions, negative
 * counts and empty patterns are checked throughout, because the helpers answer -1, an empty string
 * or an unchanged text for them instead of failing.
 */
#include "common/string_ex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

TEST(StringEx, FindNoCaseOfACharacter) {
    EXPECT_EQ(CStringEx("xyza").FindNoCase('A', 0), 3);
    EXPECT_EQ(CStringEx("xyz").FindNoCase('A', 0), -1);
    // The search starts at index 2, so the 'X' at index 1 is passed over and the lowercase 'x' at
    // 3 is found.
    EXPECT_EQ(CStringEx("aXbx").FindNoCase('x', 2), 3);
    // A start past the end of the text gives -1 rather than reading beyond it.
    EXPECT_EQ(CStringEx("abc").FindNoCase('a', 99), -1);
}

TEST(StringEx, FindNoCaseOfAText) {
    EXPECT_EQ(CStringEx("Hello World").FindNoCase("WORLD"), 6);
    // Starting at 5 skips the 'o' of "Hello" at 4; the next one is in "World" at 7.
    EXPECT_EQ(CStringEx("Hello World").FindNoCase("o", 5), 7);
    EXPECT_EQ(CStringEx("abc").FindNoCase("x"), -1);
    // A negative start gives -1 here rather than searching from the beginning.
    EXPECT_EQ(CStringEx("abc").FindNoCase("a", -1), -1);
}

// One row of the replace table: all chooses every occurrence or only the first, noCase picks the
// case-insensitive method, and count is the number of replacements the call returns.
struct ReplaceCase {
    const char* text;
    const char* find;
    const char* replacement;
    bool all;
    bool noCase;
    const char* expected;
    int count;
};

class StringExReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(StringExReplace, ReplacesAndCounts) {
    const ReplaceCase& c = GetParam();
    CStringEx text(c.text);
    const int count = c.noCase ? text.FindReplaceNoCase(c.find, c.replacement, c.all)
                               : text.FindReplace(c.find, c.replacement, c.all);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(count, c.count);
}

// The banana row shows that inserted text is not searched again: each of the three 'a's becomes
// "aa" once and the count stays 3. An empty find string replaces nothing and returns 0 in both
// modes.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringExReplace,
    ::testing::Values(ReplaceCase{"banana", "a", "aa", true, false, "baanaanaa", 3},
                      ReplaceCase{"xxx", "x", "y", false, false, "yxx", 1},
                      ReplaceCase{"abAB", "AB", "c", true, true, "cc", 2},
                      ReplaceCase{"aXa", "x", "", true, true, "aa", 1},
                      ReplaceCase{"one two one", "one", "three", true, false, "three two three", 2},
                      ReplaceCase{"ONE one", "one", "1", false, true, "1 one", 1},
                      ReplaceCase{"aaa", "", "b", true, false, "aaa", 0},
                      ReplaceCase{"aaa", "", "b", true, true, "aaa", 0},
                      ReplaceCase{"abc", "x", "y", true, false, "abc", 0}));

TEST(StringEx, ReverseFind) {
    const CStringEx text("abab");
    // -1 means search from the end, so the last "ab" at 2 is found; a start of 1 only admits
    // matches beginning at or before 1.
    EXPECT_EQ(text.ReverseFind("ab", -1), 2);
    EXPECT_EQ(text.ReverseFind("ab", 1), 0);
    EXPECT_EQ(text.ReverseFind("", -1), -1);
    EXPECT_EQ(CStringEx("").ReverseFind("a", -1), -1);
    // A start beyond the end is clamped to the end.
    EXPECT_EQ(text.ReverseFind("ab", 100), 2);
    EXPECT_EQ(text.ReverseFind("bab", -1), 1);
    EXPECT_EQ(text.ReverseFind("abx", -1), -1);  // the end of the string is a mismatch
    EXPECT_EQ(text.ReverseFindNoCase("AB", -1), 2);
    EXPECT_EQ(text.ReverseFindNoCase('B', -1), 3);
    // Only -1 selects the end; another negative start finds nothing.
    EXPECT_EQ(text.ReverseFind("ab", -5), -1);
}

// n is a zero-based field index; -1 asks for the whole text.
struct FieldCase {
    const char* text;
    const char* delimiter;
    int n;
    const char* expected;
};

class StringExFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(StringExFields, GetField) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(CStringEx(c.text).GetField(std::string_view(c.delimiter), c.n), c.expected);
}

// Rows cover a field past the last one (empty), an empty leading field, a two-character delimiter,
// an empty delimiter that never splits, and the largest int as index, which still answers empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringExFields,
    ::testing::Values(FieldCase{"Hello,there", ",", 1, "there"},
                      FieldCase{"Hello,there", ",", 5, ""}, FieldCase{",x", ",", 0, ""},
                      FieldCase{"a,b", ",", -1, "a,b"}, FieldCase{"a::b::c", "::", 2, "c"},
                      FieldCase{"a::b::c", "::", 0, "a"}, FieldCase{"abc", "", 0, "abc"},
                      FieldCase{"abc", "", 1, ""}, FieldCase{"a,b", ",", 2147483647, ""}));

TEST(StringEx, GetFieldCount) {
    EXPECT_EQ(CStringEx("a,b,,c").GetFieldCount(','), 4);
    // An empty text still counts as one empty field.
    EXPECT_EQ(CStringEx("").GetFieldCount(','), 1);
    EXPECT_EQ(CStringEx("abc").GetFieldCount(','), 1);
    // "aaaa" splits at 0 and 2 into "", "" and "".
    EXPECT_EQ(CStringEx("aaaa").GetFieldCount("aa"), 3);  // non-overlapping, left to right
    EXPECT_EQ(CStringEx("abc").GetFieldCount(""), 1);     // an empty delimiter never occurs
    EXPECT_EQ(CStringEx("a,b").GetField(',', 1), "b");
}

TEST(StringEx, GetDelimitedField) {
    EXPECT_EQ(CStringEx("[a][b]").GetDelimitedField("[", "]", 1), "b");
    EXPECT_EQ(CStringEx("[a][b]").GetDelimitedField("[", "]", 0), "a");
    EXPECT_EQ(CStringEx("[a][b]").GetDelimitedField("[", "]", 2), "");
    // -1 returns the whole text, as GetField does.
    EXPECT_EQ(CStringEx("[a][b]").GetDelimitedField("[", "]", -1), "[a][b]");
    // An opening mark with no closing one yields an empty field.
    EXPECT_EQ(CStringEx("[a").GetDelimitedField("[", "]", 0), "");
    // A shared delimiter: the next search steps one character past the last opening.
    EXPECT_EQ(CStringEx("|a|b|").GetDelimitedField("|", "|", 1), "b");
    EXPECT_EQ(CStringEx("<<x>><<y>>").GetDelimitedField("<<", ">>", 1), "y");
    // An empty opening mark finds no field at all.
    EXPECT_EQ(CStringEx("abc").GetDelimitedField("", "]", 0), "");
    EXPECT_EQ(CStringEx("[a]").GetDelimitedField("[", "]", 2147483647), "");
}

// Insert, Delete and Replace change the string in place and return it, so each check sees the
// result of the ones before.
TEST(StringEx, EditingClampsPositions) {
    CStringEx text("abc");
    EXPECT_EQ(text.Insert(1, "XY"), "aXYbc");
    // Position 99 is clamped to the end, and -3 on the next line to the start.
    EXPECT_EQ(text.Insert(99, '!'), "aXYbc!");
    EXPECT_EQ(text.Insert(-3, '<'), "<aXYbc!");
    // Deleting 3 characters from 1 in "<aXYbc!" removes "aXY".
    EXPECT_EQ(text.Delete(1, 3), "<bc!");
    // A count running past the end is cut at the end; a start past the end or a negative count
    // changes nothing.
    EXPECT_EQ(text.Delete(2, 100), "<b");
    EXPECT_EQ(text.Delete(10, 1), "<b");
    EXPECT_EQ(text.Delete(0, -1), "<b");
    EXPECT_EQ(text.Replace(0, 1, ">>"), ">>b");
}

TEST(StringEx, AllTrimAndConstructors) {
    // Spaces, tabs, carriage returns and line feeds go from both ends, but the inner space stays.
    EXPECT_EQ(CStringEx(" \t x y \r\n").AllTrim(), "x y");
    EXPECT_EQ(CStringEx("   ").AllTrim(), "");
    EXPECT_EQ(CStringEx('-', 3), "---");
    // A negative repeat count yields an empty string.
    EXPECT_EQ(CStringEx('-', -3), "");
    EXPECT_EQ(CStringEx("abcdef", 3), "abc");
    // A null pointer builds an empty string.
    EXPECT_EQ(CStringEx(static_cast<const char*>(nullptr)), "");
    // The wide constructor encodes as UTF-8: two bytes for U+00E9, three for U+20AC.
    EXPECT_EQ(CStringEx(L"caf\u00e9 \u20ac"), "caf\xC3\xA9 \xE2\x82\xAC");
}

TEST(StringEx, LoadFromFileStopsAtTheFirstNul) {
    testsupport::TempDir dir;
    // Twelve bytes with a NUL at index 6, so only "before" is kept.
    testsupport::WriteFile(dir.File("f"), std::string("before\0after", 12));
    CStringEx text("old");
    EXPECT_TRUE(text.LoadFromFile(dir.File("f")));
    EXPECT_EQ(text, "before");
    // A failed load clears the earlier content rather than keeping it.
    EXPECT_FALSE(text.LoadFromFile(dir.File("missing")));
    EXPECT_EQ(text, "");
}

// /dev/zero never reaches end of file and opening a FIFO with no writer waits, so the test expects
// both to be refused and the text cleared as for a missing file.
TEST(StringEx, LoadFromFileRefusesDevicesAndFifos) {
    testsupport::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), dir.File("fifo")}) {
        CStringEx text("old");
        EXPECT_FALSE(text.LoadFromFile(path)) << path;
        EXPECT_EQ(text, "") << path;
    }
}
