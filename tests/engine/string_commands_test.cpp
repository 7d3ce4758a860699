// String commands run as macro lines. Positions count characters from 1;
// a UTF-8 sequence is one character.
#include "value_commands_fixture.h"

namespace {

using StringCommands = ValueCommands;

// RunCases takes prelude lines, which the RemoveCharacterAt and ReplaceString cases show are run
// again before each case, then cases of {line, expected answer, variable, expected value}.
// AddString on the unset %NEW starts from empty. "h\xC3\xA9llo" is 6 bytes but 5 characters.
// GetCharacterAt outside 1..length answers 0, and %C reads empty.
TEST_F(StringCommands, LengthCharacterAndAppend) {
    RunCases({"PutVar(%X,\"task\")"},
             {
                 {"AddString(%X,\" complete\")", 1, "%X", "task complete"},
                 {"AddString(%NEW,\"start\")", 1, "%NEW", "start"},
                 {"GetStringLength(\"Hello\",%N)", 1, "%N", "5"},
                 {"GetStringLength(\"\",%N)", 1, "%N", "0"},
                 {"GetStringLength(\"h\xC3\xA9llo\",%N)", 1, "%N", "5"},
                 {"GetStringLength(%X,%N)", 1, "%N", "4"},
                 {"GetCharacterAt(\"Hello World\",7,%C)", 1, "%C", "W"},
                 {"GetCharacterAt(\"Hello\",1,%C)", 1, "%C", "H"},
                 {"GetCharacterAt(\"Hello\",5,%C)", 1, "%C", "o"},
                 {"GetCharacterAt(\"h\xC3\xA9llo\",2,%C)", 1, "%C", "\xC3\xA9"},
                 {"GetCharacterAt(\"Hello\",0,%C)", 0, "%C", ""},
                 {"GetCharacterAt(\"Hello\",6,%C)", 0, "%C", ""},
                 {"GetCharacterAt(\"Hello\",-1,%C)", 0, "%C", ""},
                 {"GetCharacterAt(\"\",1,%C)", 0, "%C", ""},
             });
}

// Appending grows the value where it is stored: building a text of n bytes
// by appends never copies the whole value out once per append.
TEST_F(StringCommands, AppendsWorkInPlace) {
    // 1000 appends of 1000 bytes build a 1000000-byte value. Copying the whole value out on every
    // append would copy about 500 MB in all; the bound allows less than one copy of the final
    // value.
    constexpr int kAppends = 1000;
    const std::string piece(1000, 'k');
    const std::uint64_t before = COVEngine::BytesCopiedOut();
    // ASSERT stops at the first append that fails, instead of logging a thousand failures.
    for (int i = 0; i < kAppends; ++i) ASSERT_EQ(Run("AddString(%BIG,\"" + piece + "\")"), 1);
    const std::uint64_t copied = COVEngine::BytesCopiedOut() - before;
    EXPECT_LT(copied, piece.size() * kAppends) << "the value was copied out on appends";
    EXPECT_EQ(Var("%BIG"), std::string(piece.size() * kAppends, 'k'));
}

TEST_F(StringCommands, LeftRightMidClampToTheText) {
    // Negative counts give empty text and counts past the end give the whole text, even INT_MAX.
    // Mid(text, start, count) writes %OV_TEXT: a start of 0 or less acts as 1, and the
    // 20-character text gives empty text from start 21. A start of INT_MIN with a count of INT_MAX
    // still gives the whole text.
    RunCases({}, {
                     {"Left(\"My name is\",2,%L)", 1, "%L", "My"},
                     {"Left(\"My name is\",0,%L)", 1, "%L", ""},
                     {"Left(\"My name is\",-3,%L)", 1, "%L", ""},
                     {"Left(\"My name is\",99,%L)", 1, "%L", "My name is"},
                     {"Left(\"\xC3\xA9t\xC3\xA9\",2,%L)", 1, "%L", "\xC3\xA9t"},
                     {"Right(\"My name is\",2,%R)", 1, "%R", "is"},
                     {"Right(\"My name is\",-1,%R)", 1, "%R", ""},
                     {"Right(\"My name is\",2147483647,%R)", 1, "%R", "My name is"},
                     {"Right(\"\xC3\xA9t\xC3\xA9\",1,%R)", 1, "%R", "\xC3\xA9"},
                     {"Mid(\"My first name is Bob\",4,10)", 1, "%OV_TEXT", "first name"},
                     {"Mid(\"My first name is Bob\",18,10)", 1, "%OV_TEXT", "Bob"},
                     {"Mid(\"My first name is Bob\",21,1)", 1, "%OV_TEXT", ""},
                     {"Mid(\"My first name is Bob\",99,1)", 1, "%OV_TEXT", ""},
                     {"Mid(\"My first name is Bob\",0,2)", 1, "%OV_TEXT", "My"},
                     {"Mid(\"My first name is Bob\",-5,2)", 1, "%OV_TEXT", "My"},
                     {"Mid(\"My first name is Bob\",4,-1)", 1, "%OV_TEXT", ""},
                     {"Mid(\"My first name is Bob\",-2147483648,2147483647)", 1, "%OV_TEXT",
                      "My first name is Bob"},
                 });
}

TEST_F(StringCommands, CaseChanges) {
    // ProperCase raises the first letter of each word and leaves the rest as it is ("mcDONALD" to
    // "McDONALD"). Words split at blanks and tabs, and a word starting with a digit ("1st") stays
    // unchanged.
    RunCases({}, {
                     {"LowerCase(\"MiXeD 123\",%S)", 1, "%S", "mixed 123"},
                     {"UpperCase(\"MiXeD 123\",%S)", 1, "%S", "MIXED 123"},
                     {"UpperCase(\"\xC3\xA9t\xC3\xA9\",%S)", 1, "%S",
                      "\xC3\xA9T\xC3\xA9"},  // ASCII only
                     {"ProperCase(\"peter jones\",%N)", 1, "%N", "Peter Jones"},
                     {"ProperCase(\"mcDONALD  and\tco\",%N)", 1, "%N", "McDONALD  And\tCo"},
                     {"ProperCase(\"1st place\",%N)", 1, "%N", "1st Place"},
                     {"ProperCase(\"\",%N)", 1, "%N", ""},
                 });
}

TEST_F(StringCommands, RemoveCharacterAt) {
    RunCases({"PutVar(%A,\"abc\")"},
             {
                 {"RemoveCharacterAt(%A,0,%A)", 1, "%A", "ab"},
                 {"RemoveCharacterAt(%A,1,%A)", 1, "%A", "bc"},
                 {"RemoveCharacterAt(%A,2,%B)", 1, "%B", "ac"},
                 {"RemoveCharacterAt(%A,3,%A)", 1, "%A", "ab"},
                 {"RemoveCharacterAt(\"\xC3\xA9t\xC3\xA9\",1,%B)", 1, "%B", "t\xC3\xA9"},
                 {"RemoveCharacterAt(%A,4,%A)", 0, "%A", "abc"},
                 {"RemoveCharacterAt(%A,-1,%A)", 0, "%A", "abc"},
                 {"RemoveCharacterAt(\"\",0,%A)", 0, "%A", "abc"},
             });
}

TEST_F(StringCommands, TextContainsIsCaseSensitive) {
    // The position is counted in characters from 1, so "llo" in "h\xC3\xA9llo" is at 3 though it
    // starts at byte 4. A miss answers 0 and stores "0"; the variable may be left out.
    RunCases({}, {
                     {"TextContains(\"Hello World\",\"World\",%P)", 1, "%P", "7"},
                     {"TextContains(\"Hello World\",\"world\",%P)", 0, "%P", "0"},
                     {"TextContains(\"Hello World\",\"Hello\",%P)", 1, "%P", "1"},
                     {"TextContains(\"h\xC3\xA9llo\",\"llo\",%P)", 1, "%P", "3"},
                     {"TextContains(\"Hello World\",\"World\")", 1, nullptr, nullptr},
                     {"TextContains(\"Hello World\",\"xyz\")", 0, nullptr, nullptr},
                 });
}

TEST_F(StringCommands, TrimOffSpaces) {
    // The mode is matched without regard to case, and an unknown mode ("Anything") trims both
    // ends. Tabs count as spaces, and text of spaces alone trims to empty.
    RunCases({"PutVar(%A,\"  two ends \t\")"},
             {
                 {"TrimOffSpaces(%A,Leading,%T)", 1, "%T", "two ends \t"},
                 {"TrimOffSpaces(%A,trailing,%T)", 1, "%T", "  two ends"},
                 {"TrimOffSpaces(%A,Both,%T)", 1, "%T", "two ends"},
                 {"TrimOffSpaces(%A,Anything,%A)", 1, "%A", "two ends"},
                 {"TrimOffSpaces(\"   \",Both,%T)", 1, "%T", ""},
             });
}

TEST_F(StringCommands, FieldsSplitAtTheDelimiter) {
    // The count is one more than the number of delimiters, so empty fields count ("a,,b," has 4)
    // and empty text has 1. An empty delimiter makes the whole text one field. GetField counts
    // from 0 and writes %OV_TEXT, plus the fourth argument when given. An index past the end gives
    // empty text; a negative one gives the whole text.
    RunCases({}, {
                     {"GetFieldCount(\"Hello,there\",\",\",%COUNT)", 1, "%COUNT", "2"},
                     {"GetFieldCount(\"a,,b,\",\",\",%COUNT)", 1, "%COUNT", "4"},
                     {"GetFieldCount(\"a::b::c\",\"::\",%COUNT)", 1, "%COUNT", "3"},
                     {"GetFieldCount(\"\",\",\",%COUNT)", 1, "%COUNT", "1"},
                     {"GetFieldCount(\"a,b\",\"\",%COUNT)", 1, "%COUNT",
                      "1"},  // an empty delimiter never loops
                     {"GetField(\"Hello,there\",\",\",1)", 1, "%OV_TEXT", "there"},
                     {"GetField(\"Hello,there\",\",\",0)", 1, "%OV_TEXT", "Hello"},
                     {"GetField(\"Hello,there\",\",\",2)", 1, "%OV_TEXT", ""},
                     {"GetField(\"a::b::c\",\"::\",2,%F)", 1, "%F", "c"},
                     {"GetField(\"a::b::c\",\"::\",2,%F)", 1, "%OV_TEXT", "c"},
                     {"GetField(\"a,b\",\"\",0)", 1, "%OV_TEXT", "a,b"},
                     {"GetField(\"a,b\",\"\",1)", 1, "%OV_TEXT", ""},
                     {"GetField(\"a,b\",\",\",-1)", 1, "%OV_TEXT", "a,b"},
                     {"GetField(\"a,b\",\",\",-2,%F)", 1, "%F", "a,b"},
                 });
}

TEST_F(StringCommands, ReplaceStringReplacesEveryMatch) {
    // Without a third argument matches are deleted. Matching is case-sensitive, and an empty
    // search text changes nothing. Replacements are not scanned again, so "s" to "ss" doubles each
    // s only once: "successfully" becomes "ssuccessssfully".
    RunCases(
        {"PutVar(%TEXT,\"Ended successfully, successfully\")"},
        {
            {"ReplaceString(%TEXT,\"successfully\",\"with errors\")", 1, "%TEXT",
             "Ended with errors, with errors"},
            {"ReplaceString(%TEXT,\"successfully\")", 1, "%TEXT", "Ended , "},
            {"ReplaceString(%TEXT,\"SUCCESSFULLY\",\"x\")", 1, "%TEXT",
             "Ended successfully, successfully"},
            {"ReplaceString(%TEXT,\"\",\"x\")", 1, "%TEXT", "Ended successfully, successfully"},
            {"ReplaceString(%TEXT,\"s\",\"ss\")", 1, "%TEXT",
             "Ended ssuccessssfully, ssuccessssfully"},
        });
}

}  // namespace
