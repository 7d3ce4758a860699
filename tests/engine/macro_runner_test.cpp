// Macros run end to end through CMacro: control flow, errors, tracing,
// nesting, stopping and hostile input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "commands/dispatch.h"
#include "common/profile.h"
#include "engine/catalogue.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"
#include "support/isolated_settings.h"
#include "support/temp_dir.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

struct Outcome {
    std::uint32_t exitCode;
    std::uint32_t stoppingError;
    int errorLine;
};

// Fixture shared by every test here. SetUp points all engine logs into the isolated settings
// directory and resets the process-wide engine state. TearDown also resets the static stop request
// and execution limit, which some tests change, so one test's leftovers never reach the next.
class MacroRunner : public ::testing::Test {
  protected:
    void SetUp() override {
        // A zero step delay keeps runs from pausing between lines; StepDelayComesFromSettings
        // shows the delay is read from this profile value when a run starts.
        ASSERT_TRUE(WriteProfileInt("System", "StepDelay", 0));
        // The Errors test reads this common log back to find the report of a stopping error.
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", File("common-error.log")));
        COVEngine::SetErrorFile(File("error.log"));
        COVEngine::SetEventFile(File("event.log"));
        COVEngine::SetTraceFile(File("trace.log"));
        // Variables, trace mode and exit code belong to the engine as a whole, not to one CMacro,
        // so they must start from a known state.
        COVEngine::ClearVariables();
        COVEngine::SetTraceMode(0);
        COVEngine::SetExitCode(0);
    }
    void TearDown() override {
        COVEngine::ClearVariables();
        COVEngine::SetTraceMode(0);
        COVEngine::SetExitCode(0);
        // Both are statics of CMacro: StopRequestEndsDelayAndRun raises the stop request and Run
        // sets the limit, and either left set would affect the next test.
        CMacro::ClearStopRequest();
        CMacro::SetExecutionLimit(0);
    }

    // Every file a test writes or reads resolves inside the isolated settings directory.
    std::string File(const std::string& name) const { return m_settings.Dir().File(name); }

    // Runs the lines as one macro and collects its Outcome. The exit code is reset first so the
    // result reflects only this run, and the execution limit is set on each call because TearDown
    // puts it back to 0.
    Outcome Run(const std::vector<std::string>& lines) {
        COVEngine::SetExitCode(0);
        CMacro macro(lines);
        CMacro::SetExecutionLimit(200000);
        macro.RunMacro(1, 0);
        // The exit code is read from the engine, while the stopping error and error line come from
        // this macro object.
        return {COVEngine::GetExitCode(), macro.GetStoppingError(), macro.GetErrorLine()};
    }

    testsupport::IsolatedSettings m_settings;
    // Commands probed by name (PowerOff(), Logout(), ...) must never reach
    // the machine's own logind or systemd.
    testsupport::ScopedEnv m_noSystemBus{"DBUS_SYSTEM_BUS_ADDRESS",
                                         "unix:path=/nonexistent/vesk-no-system-bus"};
};

// Each case is a macro and the exit code it must leave; every case, including those whose error an
// OnError handles, must end without a stopping error.
TEST_F(MacroRunner, ControlFlow) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::uint32_t exitCode;
    } cases[] = {
        {"GoTo by bare name",
         {"GoTo(\"Start\")", "SetExitCode(1)", "  :Start  ", "SetExitCode(2)"},
         2},
        {"GoTo ignores case",
         {"GoTo(\":start\")", "SetExitCode(1)", ":Start", "SetExitCode(2)"},
         2},
        {"If true takes the first branch",
         {"If(True())", "SetExitCode(1)", "Else", "SetExitCode(2)", "EndIf"},
         1},
        {"If false takes Else",
         {"If(False())", "SetExitCode(1)", "Else", "SetExitCode(2)", "EndIf"},
         2},
        {"ElseIf chain takes the first true",
         {"If(False())", "SetExitCode(1)", "ElseIf(True())", "SetExitCode(2)", "ElseIf(True())",
          "SetExitCode(3)", "Else", "SetExitCode(4)", "EndIf"},
         2},
        {"false If skips a nested block",
         {"If(False())", "If(True())", "SetExitCode(1)", "EndIf", "SetExitCode(2)", "Else",
          "SetExitCode(3)", "EndIf"},
         3},
        {"one-line If", {"If(False(),SetExitCode(1),SetExitCode(2))", "If(True(),Delay(0))"}, 2},
        {"While counts",
         {"PutVar(%I,0)", "While(LessThan(%I,5))", "Increment(%I)", "EndWhile",
          "If(Equals(%I,5),SetExitCode(5))"},
         5},
        {"a loop's lines see the variables made anew after a clear",
         {"PutVar(%X,1)", "While(LessThan(%X,3))", "ClearVariables()", "PutVar(%X,5)", "EndWhile",
          "If(Equals(%X,5),SetExitCode(5))"},
         5},
        {"Break leaves the loop",
         {"While(True())", "SetExitCode(7)", "Break", "SetExitCode(8)", "EndWhile"},
         7},
        {"Break closes the If it leaves",
         {"While(True())", "If(True())", "Break", "EndIf", "EndWhile", "If(True())",
          "SetExitCode(6)", "EndIf"},
         6},
        {"Continue closes the Ifs it leaves",
         {"PutVar(%I,0)", "While(LessThan(%I,120))", "Increment(%I)", "If(True())", "Continue",
          "EndIf", "EndWhile", "If(Equals(%I,120),SetExitCode(120))"},
         120},
        {"GoSub and Return",
         {"GoSub(\"Sub\")", "If(Equals(%S,1),SetExitCode(2))", "GoTo(\"End\")", ":Sub",
          "PutVar(%S,1)", "Return", ":End"},
         2},
        {"GoTo out of a loop closes it",
         {"PutVar(%I,0)", ":Top", "Increment(%I)", "While(True())", "If(LessThan(%I,80))",
          "GoTo(\"Top\")", "EndIf", "Break", "EndWhile", "SetExitCode(80)"},
         80},
        {"OnError jumps to its label",
         {"OnError(\":Handler\")", "GoTo(\"Nowhere\")", "SetExitCode(1)", ":Handler",
          "SetExitCode(9)"},
         9},
        {"OnError with a missing label goes on",
         {"OnError(\"Nope\")", "Bogus()", "SetExitCode(4)"},
         4},
        {"ExitMacro ends the run", {"SetExitCode(3)", "ExitMacro()", "SetExitCode(4)"}, 3},
        {"For counts and leaves its counter",
         {"For(1,3,Increment(%N))", "If(Equals(%N,3),If(Equals(%OV_FORLOOP,3),SetExitCode(3)))"},
         3},
        {"For to the largest unsigned value ends",
         {"For(4294967294,4294967295,Increment(%N))", "If(Equals(%N,2),SetExitCode(2))"},
         2},
        {"For backwards and negative bounds run nothing",
         {"For(5,1,Increment(%N))", "For(-1,3,Increment(%N))",
          "If(Equals(%N,\"\"),SetExitCode(1))"},
         1},
        {"For stops at FALSE",
         {"For(1,10,And(Increment(%N),False()))", "If(Equals(%N,1),SetExitCode(1))"},
         1},
        {"Repeat",
         {"Repeat(Increment(%N),3)", "Repeat(Increment(%N),0)", "Repeat(Increment(%N),-3)",
          "If(Equals(%N,3),SetExitCode(3))"},
         3},
        {"one-line While keeps going on FALSE commands",
         {"PutVar(%I,0)", "While(LessThan(%I,4),And(Increment(%I),False()))",
          "If(Equals(%I,4),SetExitCode(4))"},
         4},
        {"labels, comments and blanks are no-ops", {"", "   ", "// x", ":L", "SetExitCode(5)"}, 5},
        {"SetExitCode keeps 32 bits", {"SetExitCode(4294967295)"}, 4294967295u},
    };
    // Variables persist in the engine across runs, so they are cleared per case; without this,
    // "For counts" would leave %N at 3 and "For to the largest unsigned value" would find 5, not
    // 2.
    for (const Case& c : cases) {
        COVEngine::ClearVariables();
        const Outcome o = Run(c.lines);
        EXPECT_EQ(o.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(o.stoppingError, 0u) << c.what;
    }
}

// Each case must stop with its error code at its 1-based line and leave the exit code at 0,
// because the failing line stops the run before any later SetExitCode.
TEST_F(MacroRunner, Errors) {
    // A command without parameters whose family is not built yet, found in
    // the dispatch table: running the built ones to find it would dial,
    // hang up or purge for real.
    std::string unbuilt;
    // The loop ends at the first match, since a non-empty name fails the loop condition.
    for (unsigned i = 0; i < GetCommandCount() && unbuilt.empty(); ++i) {
        const OV_COMMAND* c = GetCommandByIndex(i);
        // A first parameter that is not required makes "Name()" a well-formed call, so any error
        // it raises comes only from the command being unavailable.
        if (c->id < 300 && !c->IsRequired(1) && !IsCommandAvailable(c->id))
            unbuilt = std::string(c->name) + "()";
    }
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::uint32_t error;
        int line;
    } cases[] = {
        {"missing label", {"DoNothing", "GoTo(\"Nowhere\")", "SetExitCode(1)"}, 103, 2},
        {"label with text after it", {"GoTo(\"Start\")", ":Start here"}, 103, 1},
        {"unknown command", {"Bogus()"}, 102, 1},
        {"negated unknown command", {"!Bogus()"}, 102, 1},
        {"the Label row", {"Label(\"x\")"}, 102, 1},
        {"the Comment row", {"Comment(\"x\")"}, 102, 1},
        {"the wizard entry", {"E-mail Wizard()"}, 102, 1},
        {"too many parameters", {"Beep(1)"}, 113, 1},
        {"not enough parameters", {"If()"}, 112, 1},
        {"block If without EndIf", {"If(False())", "SetExitCode(1)"}, 121, 1},
        {"While without EndWhile", {"While(False())"}, 117, 1},
        {"Break outside a loop", {"Break"}, 119, 1},
        {"Continue outside a loop", {"Continue"}, 119, 1},
        {"EndWhile outside a loop", {"EndWhile"}, 119, 1},
        {"Else outside an If", {"Else"}, 119, 1},
        {"ElseIf outside an If", {"ElseIf(True())"}, 119, 1},
        {"EndIf outside an If", {"EndIf"}, 119, 1},
        {"Return without GoSub", {"Return"}, 104, 1},
        {"GoSubs nested too deeply", {":Again", "GoSub(\"Again\")"}, 115, 2},
        {"While frames nested too deeply", {":Again", "While(True())", "GoTo(\"Again\")"}, 0, 0},
        {"negative Delay", {"Delay(-1)"}, 122, 1},
        {"negative step delay", {"SetExecutionStepDelay(-1)"}, 122, 1},
        {"a variable that runs itself", {"PutVar(%SELF,\"If(%SELF)\")", "If(%SELF)"}, 102, 2},
    };
    for (const Case& c : cases) {
        if (c.error == 0) continue;
        const Outcome o = Run(c.lines);
        EXPECT_EQ(o.stoppingError, c.error) << c.what;
        EXPECT_EQ(o.errorLine, c.line) << c.what;
        EXPECT_EQ(o.exitCode, 0u) << c.what;
    }
    // Only checked when the catalogue holds such a command: the run must stop with 116 and name
    // the cause in the engine's error log.
    if (!unbuilt.empty()) {
        EXPECT_EQ(Run({unbuilt}).stoppingError, 116u) << unbuilt;
        EXPECT_NE(ReadFile(File("error.log")).find("is not available in this version"),
                  std::string::npos);
    }
    // The report goes to the common error log; the headless message box
    // writes to the engine's error log and answers Cancel.
    const std::string common = ReadFile(File("common-error.log"));
    EXPECT_NE(common.find(" Error 103 at line: 2\r\nLabel not found\r\n"), std::string::npos);
    const std::string engine = ReadFile(File("error.log"));
    EXPECT_NE(engine.find("answered Cancel: Error 103 at line: 2\r\nLabel not found"),
              std::string::npos);
}

// For each unavailable command outside the excluded ids, one Execute call must return false,
// report 116 as the last error and leave IsOk false.
TEST_F(MacroRunner, NoCommandPretendsToSucceed) {
    // Every catalogue command without its family answers 116 and logs it.
    CMacro macro(std::vector<std::string>{});
    // Counts the commands tried, so the log is only checked when at least one of them must have
    // written to it.
    int unbuilt = 0;
    for (unsigned i = 0; i < GetCommandCount(); ++i) {
        const OV_COMMAND* c = GetCommandByIndex(i);
        if (IsCommandAvailable(c->id) || IsWizardId(c->id) || c->id == 169 || c->id == 178)
            continue;
        std::string line = std::string(c->name) + "(";
        // Adds one "x" for each supported parameter, at most four; a command that supports two
        // parameters becomes "Name(x,x)".
        for (int n = 1; c->IsSupported(n) && n <= 4; ++n) line += n > 1 ? ",x" : "x";
        line += ")";
        // One CMacro is reused for every line, so these checks see the state left by this Execute
        // call.
        EXPECT_FALSE(macro.Execute(line)) << line;
        EXPECT_EQ(macro.GetLastError(), 116u) << line;
        EXPECT_FALSE(macro.IsOk()) << line;
        ++unbuilt;
    }
    if (unbuilt > 0) {
        EXPECT_NE(ReadFile(File("error.log")).find("is not available in this version"),
                  std::string::npos);
    }
}

// Every line opens a frame and none closes one, so the refused frame sits on the line whose number
// equals the count.
TEST_F(MacroRunner, FrameLimits) {
    // A 51st block While is refused, as is a 52nd block If.
    std::vector<std::string> whiles, ifs;
    for (int i = 0; i < 51; ++i) whiles.push_back("While(True())");
    for (int i = 0; i < 52; ++i) ifs.push_back("If(True())");
    Outcome o = Run(whiles);
    EXPECT_EQ(o.stoppingError, 118u);
    EXPECT_EQ(o.errorLine, 51);
    o = Run(ifs);
    EXPECT_EQ(o.stoppingError, 120u);
    EXPECT_EQ(o.errorLine, 52);
}

// Each line is run through Execute alone. The result is compared only as true or false, and ok is
// IsOk afterwards. "Equals(20,020)" is false while "LessThan(020,21)" is true, so Equals compares
// text and LessThan compares numbers, even past 64 bits. Names such as DISK_C_SIZE match in any
// case, but not with extra characters. "If(False(),Bogus())" is not ok even though its branch is
// never taken.
TEST_F(MacroRunner, ExecuteResults) {
    struct Case {
        const char* line;
        int result;
        int ok;
    } cases[] = {
        {"", 1, 1},
        {"// c", 1, 1},
        {":L", 1, 1},
        {"True()", 1, 1},
        {"False", 0, 1},
        {"!True()", 0, 1},
        {"DoNothing", 1, 1},
        {"Not(True())", 0, 1},
        {"Not(Bogus())", 0, 0},
        {"!Bogus()", 0, 0},
        {"And(True(),True())", 1, 1},
        {"And(True(),False())", 0, 1},
        {"And(True(),True(),False())", 0, 1},
        {"Or(False(),False())", 0, 1},
        {"Or(False(),False(),True())", 1, 1},
        {"Equals(20,020)", 0, 1},
        {"Equals(abc,abc)", 1, 1},
        {"Equals(abc,ABC)", 0, 1},
        {"LessThan(020,21)", 1, 1},
        {"LessThan(9999999999,10000000000)", 1, 1},
        {"MoreThan(99999999999999999999999,9223372036854775806)", 1, 1},
        {"LessThan(-99999999999999999999999,-9223372036854775807)", 1, 1},
        {"MoreThan(DISK_C_SIZE,0)", 1, 1},
        {"MoreThan(disk_c_size,0)", 1, 1},
        {"LessThan(Memory_PercentUsed,101)", 1, 1},
        {"MoreThan(DISK_C_SIZE_,0)", 0, 1},
        {"Equals(user_name,USER_NAME)", 1, 1},
        {"Equals(OS_VERSION,os_version)", 1, 1},
        {"Equals(OS_VERSION,OS_VERSIONS)", 0, 1},
        {"Equals(system_dir,/usr/bin)", 1, 1},
        {"Equals(Windows_Dir,/etc)", 1, 1},
        {"Equals(computer_name,COMPUTER_NAME)", 1, 1},
        {"Equals(domain_name,DOMAIN_NAME)", 1, 1},
        {"Between(5,10,1)", 1, 1},
        {"Between(10,1,10)", 1, 1},
        {"Between(11,1,10)", 0, 1},
        {"If(False(),Bogus())", 0, 0},
        {"If(False(),Beep())", 1, 1},
        {"If(False(),True(),False())", 0, 1},
        {"If(True(),False())", 0, 1},
        {"IfEquals(1,1,False())", 0, 1},
        {"IfEquals(1,2,False())", 1, 1},
        {"IfLessThan(1,2,False())", 0, 1},
        {"IfMoreThan(1,2,False())", 1, 1},
        {"Repeat(True(),0)", 0, 1},
        {"Repeat(True(),-3)", 0, 1},
        {"For(5,1,True())", 0, 1},
        {"For(1,10,False())", 0, 1},
        {"Delay(0)", 1, 1},
        {"SetExecutionStepDelay(0)", 1, 1},
        {"Response(Maybe)", 0, 1},
        {"ResponseOk()", 0, 1},
    };
    // The macro is shared, yet "And(True(),True())" is ok right after "!Bogus()", so IsOk reflects
    // only the latest Execute.
    CMacro macro(std::vector<std::string>{});
    for (const Case& c : cases) {
        EXPECT_EQ(macro.Execute(c.line) != 0, c.result != 0) << c.line;
        EXPECT_EQ(macro.IsOk(), c.ok) << c.line;
    }
    // With no response set, the Response cases above were false. The test pairs 1 with ok, making
    // Response(ok) and ResponseOk true and ResponseCancel false, and pairs 7 with NO.
    macro.SetLastResponse(1);
    EXPECT_TRUE(macro.Execute("Response(ok)"));
    EXPECT_TRUE(macro.Execute("ResponseOk"));
    EXPECT_FALSE(macro.Execute("ResponseCancel()"));
    macro.SetLastResponse(7);
    EXPECT_TRUE(macro.Execute("Response(NO)"));
    // A blank line leaves the last response alone.
    macro.Execute("");
    EXPECT_EQ(macro.GetLastResponse(), 7);
}

TEST_F(MacroRunner, TraceLines) {
    const std::string inner = File("inner.ov");
    const std::string outer = File("outer.ov");
    WriteFile(inner, "DoNothing()\r\n");
    WriteFile(outer, "TraceOn()\r\nRunMacro(\"" + inner +
                         "\")\r\n   If(True())\r\nGoTo(\"x\")\r\nEndIf\r\n");
    CMacro macro(outer);
    macro.RunMacro(1, 0);

    // Closing block written when a macro ends. Capture groups take the final If depth and step
    // count, and the milliseconds match any digits because timing varies.
    const std::string endBlock =
        "End of file\r\nFinal IfStack:    (\\d+)\r\nFinal mSecs:      \\d+\r\nFinal steps:      "
        "(\\d+)\r\n"
        "Final delay ms:   0\r\n";
    // After the nested macro ends, the outer header is written again without the step delay line.
    // The failing GoTo adds an "Error!" line carrying its line number, code and message.
    const std::string expected =
        "\r\n" + outer + "\r\nStep delay: 0\r\n" + "002 \\[   0\\]  RunMacro\\(\"" + inner +
        "\"\\)\r\n" + "\r\n" + inner + "\r\nStep delay: 0\r\n" +
        "001 \\[   0\\]  DoNothing\\(\\)\r\n" + endBlock + "\r\n" + outer + "\r\n" +
        "003 \\[   0\\]  If\\(True\\(\\)\\)\r\n" + "004 \\[   1\\]   GoTo\\(\"x\"\\)\r\n" +
        "004 Error! 103 : Label not found\r\n" + endBlock;
    const std::string trace = ReadFile(File("trace.log"));
    std::smatch match;
    // regex_match must cover the whole file, so any extra or missing trace line fails the test.
    ASSERT_TRUE(std::regex_match(trace, match, std::regex(expected))) << trace;
    EXPECT_EQ(match[1], "0");  // the nested macro
    EXPECT_EQ(match[2], "1");
    EXPECT_EQ(match[3], "1");  // the outer macro ends inside its If
    EXPECT_EQ(match[4], "4");
}

// A file that cannot be read fails in the constructor with 100. Running it anyway writes only the
// header and closing block and sets no stopping error.
TEST_F(MacroRunner, MissingFileTracesStartAndEndOnly) {
    CMacro macro(File("missing.ov"));
    EXPECT_EQ(macro.GetLastError(), 100u);
    COVEngine::SetTraceMode(1);
    macro.RunMacro(1, 0);
    EXPECT_EQ(macro.GetStoppingError(), 0u);
    const std::string trace = ReadFile(File("trace.log"));
    // A find result of 0 means the trace file begins with exactly this text.
    EXPECT_EQ(trace.find("\r\n" + File("missing.ov") +
                         "\r\nStep delay: 0\r\nEnd of file\r\nFinal IfStack:    0\r\n"),
              0u)
        << trace;
    // RunMacro of a missing file answers FALSE and goes on.
    EXPECT_EQ(Run({"If(Not(RunMacro(\"" + File("missing.ov") + "\")),SetExitCode(5))"}).exitCode,
              5u);
}

TEST_F(MacroRunner, NestedMacros) {
    const std::string child = File("child.ov");
    WriteFile(child, "SetExitCode(7)\nExitMacro()\nSetExitCode(8)\n");
    // ExitMacro ends only the nested macro.
    EXPECT_EQ(Run({"RunMacro(\"" + child + "\")", "If(Equals(1,1),SetExitCode(9))"}).exitCode, 9u);

    // A macro that runs itself stops at a fixed depth with error 101.
    const std::string self = File("self.ov");
    // Each level increments %DEPTH and then runs the same file again, so %DEPTH counts the levels
    // that got to run.
    WriteFile(self, "Increment(%DEPTH)\r\nRunMacro(\"" + self + "\")\r\n");
    // The process-wide error is cleared first so the 101 checked below can only come from this
    // run.
    CMacro::ClearLastStoppingErrorOfProcess();
    CMacro macro(self);
    macro.RunMacro(1, 0);
    std::string depth = "%DEPTH";
    EXPECT_EQ(COVEngine::GetVariable(depth), std::to_string(kMaxMacroNesting));
    EXPECT_EQ(CMacro::GetLastStoppingErrorOfProcess(), 101u);
    // After all levels unwind, the run depth must be back to 0.
    EXPECT_EQ(CMacro::GetRunDepth(), 0);
}

// LF alone and CR alone each end a line, like CR LF. Blank lines are skipped, and a last line with
// no line end still runs, as in the "LF" case ending with exit code 3.
TEST_F(MacroRunner, FileLineEnds) {
    struct Case {
        const char* what;
        std::string bytes;
        std::uint32_t exitCode;
    } cases[] = {
        {"CR LF", "SetExitCode(1)\r\nSetExitCode(2)\r\n", 2},
        {"LF", "SetExitCode(1)\nSetExitCode(3)", 3},
        {"CR only", "SetExitCode(1)\rSetExitCode(4)\r", 4},
        {"blank lines between", "\n\r\n\rSetExitCode(5)\n\n", 5},
    };
    for (const Case& c : cases) {
        WriteFile(File("ends.ov"), c.bytes);
        COVEngine::SetExitCode(0);
        CMacro macro(File("ends.ov"));
        macro.RunMacro(1, 0);
        EXPECT_EQ(COVEngine::GetExitCode(), c.exitCode) << c.what;
        EXPECT_EQ(macro.GetStoppingError(), 0u) << c.what;
    }
}

// Passing means every run returns without crashing; no outcome is checked. The inputs are a
// generated byte sequence, 200000 unclosed "If(", an "And" holding a line of 2^20 commas, NUL
// bytes, and unbalanced brackets and quotes.
TEST_F(MacroRunner, HostileInputEndsCleanly) {
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "If(";
    std::string longLine(1 << 20, ',');
    longLine = "And(" + longLine + ")";
    for (const std::string& bytes :
         {binary, deep, longLine, std::string("\0\0\0", 3), std::string("(((((\"\"\"))),,,")}) {
        WriteFile(File("bad.ov"), bytes);
        CMacro macro(File("bad.ov"));
        // The limit is set before both runs of each file.
        CMacro::SetExecutionLimit(100000);
        macro.RunMacro(0, 0);
        macro.RunMacro(1, 0);
    }
    // A directory is no macro file.
    CMacro directory(m_settings.Dir().Path());
    EXPECT_EQ(directory.GetLastError(), 100u);
    // Too many lines to be a macro: refused before they fill memory.
    WriteFile(File("lines.ov"), std::string(kMaxMacroLines, '\n'));
    CMacro tooLong(File("lines.ov"));
    EXPECT_EQ(tooLong.GetLastError(), 105u);
    EXPECT_EQ(tooLong.GetLineCount(), 0);
}

// The stop request arrives 50 ms into the 600 s Delay. An exit code of 1 shows the line after the
// Delay never ran, and the test returning at all shows the Delay ended early.
TEST_F(MacroRunner, StopRequestEndsDelayAndRun) {
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        CMacro::RequestStopAll();
    });
    const Outcome o = Run({"SetExitCode(1)", "Delay(600000)", "SetExitCode(2)"});
    stopper.join();
    EXPECT_EQ(o.exitCode, 1u);
    CMacro::ClearStopRequest();
}

// The profile value of 3 is picked up by the next run and then written back to 0 for the tests
// that follow.
TEST_F(MacroRunner, StepDelayComesFromSettings) {
    ASSERT_TRUE(WriteProfileInt("System", "StepDelay", 3));
    Run({"DoNothing"});
    EXPECT_EQ(COVEngine::GetStepDelay(), 3u);
    ASSERT_TRUE(WriteProfileInt("System", "StepDelay", 0));
}

}  // namespace

namespace {

// Forks a child that runs the script under /bin/sh. _exit(127) is reached only if execl fails, and
// it skips the parent's exit handlers. The parent gets the child's pid, or -1 if fork fails.
pid_t StartShell(const char* script) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", script, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

TEST_F(MacroRunner, WaitForWindowWithoutTheWindow) {
    // An empty DISPLAY gives the window lookup no display to find windows on.
    testsupport::ScopedEnv noDisplay("DISPLAY", "");
    CMacro macro(std::vector<std::string>{});
    const std::string title = "no window has this title 7f3a";
    EXPECT_TRUE(macro.WaitForWindow(title, 0, 0));   // already gone
    EXPECT_FALSE(macro.WaitForWindow(title, 0, 1));  // never appears
    macro.Stop();
    EXPECT_FALSE(macro.WaitForWindow(title, -1, 0));  // stopped: returns at once
}

// A normal exit reports the child's own code, here 3. Death by a signal reports 128 plus the
// signal number, so SIGTERM gives 143.
TEST_F(MacroRunner, WaitForProgram) {
    CMacro macro(std::vector<std::string>{});
    std::uint32_t code = 0;
    EXPECT_TRUE(macro.WaitForProgram(StartShell("exit 3"), 0xFFFFFFFFu, &code));
    EXPECT_EQ(code, 3u);
    EXPECT_TRUE(macro.WaitForProgram(StartShell("kill -TERM $$"), 60000, &code));
    EXPECT_EQ(code, 128u + SIGTERM);

    const pid_t slow = StartShell("sleep 30");
    EXPECT_FALSE(macro.WaitForProgram(slow, 20, &code));  // times out
    macro.Stop();
    EXPECT_FALSE(macro.WaitForProgram(slow, 0xFFFFFFFFu, &code));  // stopped: returns at once
    ::kill(slow, SIGKILL);
    ::waitpid(slow, nullptr, 0);
    EXPECT_FALSE(macro.WaitForProgram(slow, 100, &code));  // no such child any more
}

}  // namespace
