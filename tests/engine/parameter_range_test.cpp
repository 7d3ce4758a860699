// Integer parameters beyond their range are refused with error 122 and a
// detail that names the command and the value; nothing is wrapped into
// range, and nothing runs.
#include <gtest/gtest.h>

#include <string>

#include "engine/macro_errors.h"
#include "value_commands_fixture.h"

namespace {

// The fixture is identical to ValueCommands and only gives this suite its own name.
class ParameterRange : public ValueCommands {};

// Each value lies beyond its parameter's range; 4294967297 is 2^32 + 1. The line must return 0,
// set kMacroErrorIllegalParameter, and give a detail naming the command, the parameter number and
// the value as written. An undefined %N shows that neither the command nor a result store ran.
TEST_F(ParameterRange, NumbersBeyondTheRangeAreRefusedNotWrapped) {
    struct Case {
        std::string line;
        const char* detail;
    } cases[] = {
        // 2^32 + 1 used to run the command once.
        {"Repeat(Increment(%N),4294967297)", "Repeat: parameter 2 is 4294967297"},
        // 2^32 + 1000 used to wait one second, 99999999999 fourteen days.
        {"Delay(4294968296)", "Delay: parameter 1 is 4294968296"},
        {"Delay(99999999999)", "Delay: parameter 1 is 99999999999"},
        {"Delay(-1)", "Delay: parameter 1 is -1"},
        {"SetExecutionStepDelay(4294967296)", "SetExecutionStepDelay: parameter 1 is 4294967296"},
        {"SetExitCode(4294967296)", "SetExitCode: parameter 1 is 4294967296"},
        {"SetExitCode(-2147483649)", "SetExitCode: parameter 1 is -2147483649"},
        {"For(1,4294967297,Increment(%N))", "For: parameter 2 is 4294967297"},
        {"Left(\"abc\",4294967298,%N)", "Left: parameter 2 is 4294967298"},
        {"Mid(\"abc\",1,-4294967295)", "Mid: parameter 3 is -4294967295"},
        {"GetField(\"a,b\",\",\",4294967296,%N)", "GetField: parameter 3 is 4294967296"},
        {"GetListItem(4294967296,%N)", "GetListItem: parameter 1 is 4294967296"},
        {"TimeoutMessageBox(\"Go?\",4294967297,Stop)",
         "TimeoutMessageBox: parameter 2 is 4294967297"},
        {"ProgressIndex(9223372036854775807)", "ProgressIndex: parameter 1 is 9223372036854775807"},
        {"WaitForWindow(\"No such window\",4294967297)", "WaitForWindow: parameter 2 is"},
        {"MouseWheel(4294967296)", "MouseWheel: parameter 1 is 4294967296"},
        {"FileOlderThan(\"/\",-1)", "FileOlderThan: parameter 2 is -1"},
    };
    // Because the exit code starts at 3, the final check shows that the refused SetExitCode lines
    // left it unchanged.
    COVEngine::SetExitCode(3);
    for (const Case& c : cases) {
        // Clearing the variables for each case makes Defined("%N") reflect only the current line.
        COVEngine::ClearVariables();
        EXPECT_EQ(Run(c.line), 0) << c.line;
        EXPECT_FALSE(m_macro.IsOk()) << c.line;
        EXPECT_EQ(m_macro.GetLastError(), kMacroErrorIllegalParameter) << c.line;
        EXPECT_NE(m_macro.GetErrorDetail().find(c.detail), std::string::npos)
            << c.line << ": " << m_macro.GetErrorDetail();
        EXPECT_FALSE(Defined("%N")) << c.line << " ran its command or stored a result";
    }
    EXPECT_EQ(COVEngine::GetExitCode(), 3u);
}

// The range edges are accepted. For runs from 4294967294 to 4294967295, which is two passes.
TEST_F(ParameterRange, TheEdgesOfTheRangeAreTaken) {
    RunCases({}, {
                     {"Repeat(Increment(%N),2)", 1, "%N", "2"},
                     {"For(4294967294,4294967295,Increment(%N))", 1, "%N", "2"},
                     {"Left(\"abc\",2147483647,%N)", 1, "%N", "abc"},
                     {"Mid(\"abc\",-2147483648,2)", 1, "%OV_TEXT", "ab"},
                     {"Delay(0)", 1, nullptr, nullptr},
                 });
    EXPECT_EQ(Run("SetExitCode(4294967295)"), 1);
    EXPECT_EQ(COVEngine::GetExitCode(), 4294967295u);
    // -1 is accepted and stored as 4294967295, the same value as the previous line.
    EXPECT_EQ(Run("SetExitCode(-1)"), 1);
    EXPECT_EQ(COVEngine::GetExitCode(), 4294967295u);
    // The exit code is set through a static COVEngine call, so it is reset to keep 4294967295 from
    // carrying into later tests.
    COVEngine::SetExitCode(0);
}

}  // namespace
