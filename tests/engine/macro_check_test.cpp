// Whole-macro checks without a run: line syntax, labels named by jumps,
// block nesting.
#include "engine/macro_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// One "line: message" row per issue, empty for none, so a failing comparison with "" prints every
// issue.
std::string Describe(const std::vector<MacroCheckIssue>& issues) {
    std::string text;
    for (const MacroCheckIssue& issue : issues)
        text += std::to_string(issue.line) + ": " + issue.message + "\n";
    return text;
}

// The sample macros under VESK_EXAMPLES_DIR must yield no issue at all.
TEST(MacroCheck, TheShippedSamplesAreClean) {
    for (const char* name : {"hello.ov", "welcome.ov"}) {
        std::ifstream file(std::string(VESK_EXAMPLES_DIR) + "/" + name);
        ASSERT_TRUE(file) << name;
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_EQ(Describe(CheckMacroText(text.str())), "") << name;
    }
}

TEST(MacroCheck, AcceptsWhatRuns) {
    const char* const clean[] = {
        "",
        "// only a comment\n\n   \n",
        ":Top\nGoTo(\":top\")\n",                      // labels ignore case
        "GoTo(Top)\n  :Top  \n",                       // the ":" may be left off
        "GoTo(%TARGET)\n",                             // known only when it runs
        "OnError(\":Oops\")\r\n:Oops\r\n",             // CR LF lines
        "If(True())\nElseIf(False())\nElse\nEndIf\n",  // every branch
        "While(False())\nIf(True())\nBreak\nEndIf\nContinue\nEndWhile\n",
        "If(True(),GoTo(\":End\"))\nWhile(False(),DoNothing())\n:End\n",  // one-line forms
    };
    for (const char* text : clean) EXPECT_EQ(Describe(CheckMacroText(text)), "") << text;
    // A UTF-8 byte order mark before the first command is not read as part of its name.
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    EXPECT_EQ(Describe(CheckMacroText(byteOrderMark + "Beep()\n")), "");
}

// line is 1-based and message is matched as a substring.
struct BrokenMacro {
    const char* text;
    int line;
    const char* message;  // a part of the message
};

TEST(MacroCheck, ReportsEachFaultAtItsLine) {
    const BrokenMacro broken[] = {
        {"Beep()\nNoSuchCommand(1)\n", 2, "\"NoSuchCommand\" is no command"},
        {"MoveWindow(\"x\",1)\n", 1, "MoveWindow takes"},
        {"Beep(1,2,3,4,5)\n", 1, "Beep takes no parameters, got 5"},
        {"If(NoSuch(),Beep())\n", 1, "parameter 1 of If is no valid command"},
        {"GoTo(\":Missing\")\n", 1,
         "GoTo names the label :Missing, which the macro does not define"},
        {"\n\nGoSub(Sub1)\n", 3, "GoSub names the label Sub1"},
        {"OnError(\":Nowhere\")\n", 1, "OnError names the label :Nowhere"},
        {"If(True(),GoTo(\":Away\"))\n", 1, "GoTo names the label :Away"},
        {"Beep()\nIf(True())\nBeep()\n", 2, "If without EndIf"},
        {"While(True())\n", 1, "While without EndWhile"},
        {"EndIf\n", 1, "EndIf without If"},
        {"Beep()\nEndWhile\n", 2, "EndWhile without While"},
        {"Else\n", 1, "Else outside an If ... EndIf block"},
        {"While(False())\nElseIf(True())\nEndWhile\n", 2, "ElseIf outside an If"},
        {"If(True())\nElse\nElse\nEndIf\n", 3, "Else after the Else of the If of line 1"},
        {"If(True())\nElse\nElseIf(True())\nEndIf\n", 3, "ElseIf after the Else"},
        {"While(True())\nIf(True())\nEndWhile\n", 3, "EndWhile while the If of line 2 is open"},
        {"Break\n", 1, "Break outside a While ... EndWhile block"},
        {"If(True())\nContinue\nEndIf\n", 2, "Continue outside a While"},
    };
    // Only the first issue is checked, by line and by substring; later issues may follow it.
    for (const BrokenMacro& macro : broken) {
        const std::vector<MacroCheckIssue> issues = CheckMacroText(macro.text);
        ASSERT_FALSE(issues.empty()) << macro.text;
        EXPECT_EQ(issues.front().line, macro.line) << macro.text << Describe(issues);
        EXPECT_NE(issues.front().message.find(macro.message), std::string::npos)
            << macro.text << Describe(issues);
    }
}

// Four faults, one per line, each reported once and sorted by line.
TEST(MacroCheck, ReportsEveryFaultInLineOrder) {
    const std::vector<MacroCheckIssue> issues =
        CheckMacroText("GoTo(\":Nowhere\")\nIf(True())\nNoSuch()\nEndWhile\n");
    ASSERT_EQ(issues.size(), 4u) << Describe(issues);
    EXPECT_EQ(issues[0].line, 1);
    // An If never closed is found only at the end but reported at its opening line.
    EXPECT_EQ(issues[1].line, 2);  // the If left open
    EXPECT_EQ(issues[2].line, 3);
    EXPECT_EQ(issues[3].line, 4);
}

}  // namespace
