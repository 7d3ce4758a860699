// Line classes, the parse of command lines with variable replacement, and
// the syntax check.
#include "engine/macro_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ov_engine.h"

namespace {

// Variables are cleared before and after each test so stored values do not leak between tests.
class MacroLine : public ::testing::Test {
  protected:
    void SetUp() override { COVEngine::ClearVariables(); }
    void TearDown() override { COVEngine::ClearVariables(); }
};

// Parameters are numbered from 1.
std::vector<std::string> Params(const CMacroCommand& c) {
    std::vector<std::string> out;
    for (int n = 1; n <= c.GetNumberOfParameters(); ++n) out.push_back(c.GetParameterAsString(n));
    return out;
}

// Leading spaces keep a blank, comment or label line what it is, while a tab makes the line none
// of the three; ":" alone is a label, "//" alone a comment, and "/ x" is neither.
TEST_F(MacroLine, Classes) {
    struct Case {
        const char* line;
        int blank, comment, label;
    } cases[] = {
        {"", 1, 0, 0},       {"   ", 1, 0, 0},       {"\t", 0, 0, 0},     {"   // note", 0, 1, 0},
        {"  :Top", 0, 0, 1}, {"\t// note", 0, 0, 0}, {"\t:Top", 0, 0, 0}, {"/ x", 0, 0, 0},
        {"Beep()", 0, 0, 0}, {"//", 0, 1, 0},        {":", 0, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsBlank(c.line) != 0, c.blank != 0) << '"' << c.line << '"';
        EXPECT_EQ(IsComment(c.line) != 0, c.comment != 0) << '"' << c.line << '"';
        EXPECT_EQ(IsLabel(c.line) != 0, c.label != 0) << '"' << c.line << '"';
    }
}

// The name keeps a space before "(" ("Beep "); a missing ")" is tolerated; "!" sets IsNot and is
// dropped from the name; an empty middle parameter is kept but one after a final comma is dropped;
// a quoted parameter ends at a quote followed by "," or ")", so "yes\"," splits the second
// MessageBox; nested commands stay as text.
TEST_F(MacroLine, Parse) {
    struct Case {
        const char* line;
        const char* name;
        int isNot;
        std::vector<std::string> params;
    } cases[] = {
        {"Beep", "Beep", 0, {}},
        {"Beep()", "Beep", 0, {}},
        {"   Beep()   ", "Beep", 0, {}},
        {"  Beep  ", "Beep", 0, {}},
        {"Beep ()", "Beep ", 0, {}},
        {"MessageBox(", "MessageBox", 0, {}},
        {"Delay(100", "Delay", 0, {"100"}},
        {"!MoveNextRow()", "MoveNextRow", 1, {}},
        {"Add(1,,%R)", "Add", 0, {"1", "", "%R"}},
        {"a(x,)", "a", 0, {"x"}},
        {"MessageBox(\"say \"hi\" now\")", "MessageBox", 0, {"say \"hi\" now"}},
        {"MessageBox(\"He said \"yes\", then left\")",
         "MessageBox",
         0,
         {"He said \"yes", " then left\""}},
        {"If(FileExist(\"x\"),Beep())", "If", 0, {"FileExist(\"x\")", "Beep()"}},
        {"Repeat(SendKeys(\"a~\"),10)", "Repeat", 0, {"SendKeys(\"a~\")", "10"}},
        {"If(And(MoreThan(%A,%B),LessThan(%A,%C)),MessageBox(\"Between\"))",
         "If",
         0,
         {"And(MoreThan(%A,%B),LessThan(%A,%C))", "MessageBox(\"Between\")"}},
        {"Add(%A, %B,%C)", "Add", 0, {"", " %B", "%C"}},
        {"MessageBox(\"a,b\",Stop)", "MessageBox", 0, {"a,b", "Stop"}},
        {"MessageBox(\"unterminated)", "MessageBox", 0, {"unterminated"}},
    };
    for (const Case& c : cases) {
        COVEngine::ClearVariables();
        // %A is defined but empty, so "Add(%A, %B,%C)" yields "" for it; " %B", starting with a
        // space, is kept as written.
        COVEngine::SaveVariable("%A", "");
        // true turns variable replacement on; the false case below leaves %MSG as written.
        const CMacroCommand command(c.line, true);
        EXPECT_EQ(command.GetCommandString(), c.name) << c.line;
        EXPECT_EQ(command.IsNot(), c.isNot) << c.line;
        EXPECT_EQ(Params(command), c.params) << c.line;
    }
}

TEST_F(MacroLine, VariableReplacement) {
    COVEngine::SaveVariable("%MSG", "hello");
    // Names match ignoring case; text in quotes is never replaced.
    EXPECT_EQ(CMacroCommand("MessageBox(%msg)", true).GetParameterAsString(1), "hello");
    EXPECT_EQ(CMacroCommand("MessageBox(\"%MSG\")", true).GetParameterAsString(1), "%MSG");
    EXPECT_EQ(CMacroCommand("MessageBox(%MSG)", false).GetParameterAsString(1), "%MSG");

    // A result variable keeps its name as written; an unknown reference
    // stays the upper-cased name and creates an empty variable.
    const CMacroCommand putVar("PutVar(%x,%y)", true);
    EXPECT_EQ(putVar.GetParameterAsString(1), "%x");
    EXPECT_EQ(putVar.GetParameterAsString(2), "%Y");
    ASSERT_EQ(COVEngine::Variables().count("%Y"), 1u);
    EXPECT_EQ(COVEngine::Variables().at("%Y"), "");
    EXPECT_EQ(COVEngine::Variables().count("%X"), 0u);

    // Unknown commands and parameters beyond four translate too.
    COVEngine::SaveVariable("%N", "7");
    // The fifth parameter is replaced although Bogus is no command.
    EXPECT_EQ(Params(CMacroCommand("Bogus(%N,2,3,4,%N)", true)),
              (std::vector<std::string>{"7", "2", "3", "4", "7"}));
    // Built-ins come first.
    COVEngine::DefineGlobalVariable("%OV_TESTBUILTIN", "builtin");
    COVEngine::SaveVariable("%OV_TESTBUILTIN", "user");
    // The global definition wins over the user value of the same name.
    EXPECT_EQ(CMacroCommand("LogError(%OV_TESTBUILTIN)", true).GetParameterAsString(1), "builtin");
}

// A line parsed once and run again sees what the stores hold then: a new
// value, a built-in that now hides the user value, a cleared variable.
TEST_F(MacroLine, KeptParseSeesLaterVariables) {
    // The parse is kept and Assign replaces variables anew on each call, reading the stores as
    // they are then.
    ParsedLine parsed;
    ParseMacroLine("LogError(%KEPT_LATER)", true, parsed);
    CMacroCommand command;
    const auto parameter = [&] {
        command.Assign(parsed, true);
        return command.GetParameterAsString(1);
    };
    COVEngine::SaveVariable("%KEPT_LATER", "one");
    EXPECT_EQ(parameter(), "one");
    // The lower-case name updates the same variable.
    COVEngine::SaveVariable("%kept_later", "two");
    EXPECT_EQ(parameter(), "two");
    COVEngine::DefineGlobalVariable("%KEPT_LATER", "built-in");
    EXPECT_EQ(parameter(), "built-in");

    ParseMacroLine("LogError(%KEPT_CLEARED)", true, parsed);
    COVEngine::SaveVariable("%KEPT_CLEARED", "three");
    EXPECT_EQ(parameter(), "three");
    COVEngine::ClearVariables();
    EXPECT_EQ(parameter(), "%KEPT_CLEARED");  // unknown again: reads as its name
    COVEngine::SaveVariable("%KEPT_CLEARED", "four");
    EXPECT_EQ(parameter(), "four");
}

TEST_F(MacroLine, ParameterAccess) {
    // Leading digits count ("12abc" is 12); a space or "x" is 0; an empty parameter (4) and a
    // missing one (6) are both -1; index 0 is outside the 1-based range and reads as "".
    const CMacroCommand c("Add(12abc, ,-7,,x)", true);
    EXPECT_EQ(c.GetParameterAsInt(1), 12);
    EXPECT_EQ(c.GetParameterAsInt(2), 0);
    EXPECT_EQ(c.GetParameterAsInt(3), -7);
    EXPECT_EQ(c.GetParameterAsInt(4), -1);
    EXPECT_EQ(c.GetParameterAsInt(5), 0);
    EXPECT_EQ(c.GetParameterAsInt(6), -1);
    EXPECT_EQ(c.GetParameterAsString(0), "");
    // Out of int range AtoiLike gives -1 here, while Atoi64Like saturates at the 64-bit bounds.
    EXPECT_EQ(AtoiLike("4294967295"), -1);
    EXPECT_EQ(Atoi64Like("99999999999999999999999"), INT64_MAX);
    EXPECT_EQ(Atoi64Like("-99999999999999999999999"), INT64_MIN);
    // Leading spaces are skipped and the first non-digit ends the number.
    EXPECT_EQ(Atoi64Like("  -9223372036854775808x"), INT64_MIN);
}

// The last digits before the 64-bit bounds, where saturation begins.
TEST_F(MacroLine, Atoi64LikeAtTheBounds) {
    // Saturation starts at the first digit that would pass the bound, on both signs; leading
    // whitespace and zeros are skipped; a sign must be followed by a digit, else the result is 0,
    // as for empty text.
    const struct {
        const char* text;
        long long value;
    } cases[] = {{"9223372036854775806", INT64_MAX - 1},
                 {"9223372036854775807", INT64_MAX},
                 {"+9223372036854775808", INT64_MAX},
                 {"92233720368547758070", INT64_MAX},
                 {"-9223372036854775807", INT64_MIN + 1},
                 {"-9223372036854775808", INT64_MIN},
                 {"-9223372036854775809", INT64_MIN},
                 {"922337203685477580", 922337203685477580},
                 {"\t\v -0012", -12},
                 {"-", 0},
                 {"+x1", 0},
                 {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(Atoi64Like(c.text), c.value) << c.text;
}

// A blank line, a comment, a label, a known and an unknown command each map to their own ids;
// GetHelpIdFromLine must agree with GetHelpFileIndex.
TEST_F(MacroLine, HelpIds) {
    struct Case {
        const char* line;
        std::uint32_t stringId, fileIndex;
    } cases[] = {{"  ", 141, 0},
                 {"// x", 119, 123},
                 {":L", 140, 236},
                 {"Beep()", 123, 106},
                 {"Nope()", 339, 0}};
    for (const Case& c : cases) {
        const CMacroCommand command(c.line, false);
        EXPECT_EQ(command.GetHelpStringId(), c.stringId) << c.line;
        EXPECT_EQ(command.GetHelpFileIndex(), c.fileIndex) << c.line;
        EXPECT_EQ(GetHelpIdFromLine(c.line), c.fileIndex) << c.line;
    }
    // ExitMacro is kept out of test runs, Beep is not.
    EXPECT_TRUE(CMacroCommand("Beep()", false).IsOkToTest());
    EXPECT_FALSE(CMacroCommand("ExitMacro()", false).IsOkToTest());
}

TEST_F(MacroLine, Helpers) {
    // Mode 0 drops up to and including the first '"', mode 1 drops from the last one, mode 2 does
    // both; text without the character is returned unchanged.
    EXPECT_EQ(CMacroCommand::Strip("a\"b\"c", '"', 0), "b\"c");
    EXPECT_EQ(CMacroCommand::Strip("a\"b\"c", '"', 1), "a\"b");
    EXPECT_EQ(CMacroCommand::Strip("a\"b\"c", '"', 2), "b");
    EXPECT_EQ(CMacroCommand::Strip("abc", '"', 2), "abc");
    // The search starts at the given index, so from 2 the next 'a' is at 3; -1 when absent.
    EXPECT_EQ(CMacroCommand::FindNextChar("abcabc", 2, 'a'), 3);
    EXPECT_EQ(CMacroCommand::FindNextChar("abc", 0, 'z'), -1);
    EXPECT_EQ(CMacroCommand::GetNextNonWhiteChar("a \t b", 1), 'b');
    // '#' stands for "only whitespace remains".
    EXPECT_EQ(CMacroCommand::GetNextNonWhiteChar("a  ", 1), '#');
    // A quote followed, after spaces, by a comma ends the text (4); failing that, the next quote
    // is taken (2); -1 when there is none.
    EXPECT_EQ(CMacroCommand::FindEndingQuote("\"a\"b\" , x", 1), 4);
    EXPECT_EQ(CMacroCommand::FindEndingQuote("\"a\"b", 1), 2);
    EXPECT_EQ(CMacroCommand::FindEndingQuote("abc", 0), -1);
}

// In these cases 102 goes with text that is no command name (a space before "(", a tab, a nested
// Bogus), 112 with too few parameters and 113 with too many; code is 0 on success.
TEST_F(MacroLine, SyntaxCheck) {
    struct Case {
        std::string line;
        int ok, code;
    } cases[] = {
        {"Beep()", 1, 0},
        {"beep", 1, 0},
        {"Beep ()", 0, 102},
        {"E-mail Wizard()", 0, 102},
        {"MessageBox(", 0, 112},
        {"If(FileExist(\"x\"),Beep(),Beep(),Beep())", 0, 113},
        {"If()", 0, 112},
        {"If(Bogus(),Beep())", 0, 102},
        {"If(FileExist(\"x\"),Beep())", 1, 0},
        {"If(FileExist(\"x\"),)", 1, 0},
        {"\t", 0, 102},
        {"\t// x", 0, 102},
        {"   // note", 1, 0},
        {"  :Top", 1, 0},
        {"", 1, 0},
        {"Label(\"x\")", 1, 0},
        {"!FileExist(\"a\")", 1, 0},
        {"Not(Bogus())", 1, 0},  // Not's test is not checked as a command
        {"Beep(1)", 0, 113},
    };
    for (const Case& c : cases) {
        int code = -1;
        EXPECT_EQ(CheckSyntax(c.line, code) != 0, c.ok != 0) << c.line;
        EXPECT_EQ(code, c.code) << c.line;
    }
}

TEST_F(MacroLine, SyntaxCheckOfVariableCommands) {
    // A nested parameter that names a variable is checked as its value; an
    // unknown one is checked as the name itself, which is no command.
    int code = 0;
    // Checking the unknown %UNSET creates it empty, so the second check sees an empty, blank
    // nested line and passes.
    EXPECT_FALSE(CheckSyntax("If(%UNSET)", code));
    EXPECT_EQ(code, 102);
    EXPECT_TRUE(CheckSyntax("If(%UNSET)", code));  // now defined and empty: a blank line
    COVEngine::SaveVariable("%TEST", "Bogus()");
    EXPECT_FALSE(CheckSyntax("If(%TEST)", code));
    COVEngine::SaveVariable("%TEST", "True()");
    EXPECT_TRUE(CheckSyntax("If(%TEST)", code));
    // A variable whose value refers to itself does not recurse forever.
    COVEngine::SaveVariable("%SELF", "If(%SELF)");
    // The self-referring value is refused with 102 instead of being expanded again and again.
    EXPECT_FALSE(CheckSyntax("If(%SELF)", code));
    EXPECT_EQ(code, 102);
}

TEST_F(MacroLine, DeepNestingIsRefused) {
    std::string shallow = "True()", deep = "True()";
    // The shallow line nests 20 levels, Not and If alternating; the deep one 5000 If levels,
    // refused with 102.
    for (int i = 0; i < 10; ++i) shallow = "Not(" + shallow + ")", shallow = "If(" + shallow + ")";
    for (int i = 0; i < 5000; ++i) deep = "If(" + deep + ")";
    int code = 0;
    EXPECT_TRUE(CheckSyntax(shallow, code));
    EXPECT_FALSE(CheckSyntax(deep, code));
    EXPECT_EQ(code, 102);
    // Lines beyond a mebibyte are no commands.
    EXPECT_FALSE(CheckSyntax("LogError(\"" + std::string(1 << 20, 'x') + "\")", code));
    EXPECT_EQ(code, 102);
}

}  // namespace
