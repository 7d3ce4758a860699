// Log and trace commands run as macro lines, writing real log files.
#include <regex>

#include "value_commands_fixture.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

using TraceLogCommands = ValueCommands;

// Checks that the log commands append one stamped line per call to real files in the fixture's
// directory. It also checks that the trace file follows TraceOn, TraceOff and ClearTraceFile.
// kStampedLine matches a two-digit date and time and a space, then captures the rest of the line
// up to its CRLF ending.
const std::regex kStampedLine(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d (.*)\r\n)");

TEST_F(TraceLogCommands, LogLinesAreStampedAndTakenLiterally) {
    struct Case {
        const char* command;
        std::string log;
    } cases[] = {{"LogError", File("error.log")},
                 {"LogEvent", File("event.log")},
                 {"LogToFile", File("own.log")}};
    for (const Case& c : cases) {
        // LogToFile takes the target file as its first argument, so only its prefix carries the
        // quoted path, ending in a comma; the other two commands open straight onto the text.
        const std::string prefix = std::string(c.command) +
                                   (c.log == File("own.log") ? "(" + Quoted("own.log") + "," : "(");
        // The %d and %s must come back exactly as written, which shows the text is stored
        // literally and not expanded as a format.
        EXPECT_TRUE(Run(prefix + "\"first %d %s\")")) << c.command;
        EXPECT_TRUE(Run(prefix + "\"second\")")) << c.command;
        const std::string text = ReadFile(c.log);
        std::smatch first;
        ASSERT_TRUE(std::regex_search(text, first, kStampedLine)) << text;
        EXPECT_EQ(first[1], "first %d %s");
        EXPECT_NE(text.find(" second\r\n"), std::string::npos) << text;
    }
    // A file in a directory that does not exist cannot be written, so the command answers 0.
    EXPECT_FALSE(Run("LogToFile(" + Quoted("no/such/dir/x.log") + ",\"lost\")"));
}

TEST_F(TraceLogCommands, TraceOnAndOffFollowTheRun) {
    CMacro macro(std::vector<std::string>{"PutVar(%A,\"untraced\")", "TraceOn()",
                                          "PutVar(%B,\"traced\")", "TraceOff()",
                                          "PutVar(%C,\"untraced again\")"});
    macro.SetFileName("trace-test.ov");
    // RunMacro runs every line in turn, so only the line between TraceOn and TraceOff may reach
    // trace.log, and trace mode must be 0 again afterwards.
    macro.RunMacro(1, 0);
    const std::string trace = ReadFile(File("trace.log"));
    EXPECT_NE(trace.find("PutVar(%B,\"traced\")"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("%A"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("%C"), std::string::npos) << trace;
    EXPECT_EQ(COVEngine::GetTraceMode(), 0);
}

TEST_F(TraceLogCommands, ClearTraceFileStartsAnEmptyOne) {
    WriteFile(File("trace.log"), "old trace\r\n");
    EXPECT_TRUE(Run("ClearTraceFile()"));
    EXPECT_TRUE(testsupport::FileExists(File("trace.log")));
    EXPECT_EQ(ReadFile(File("trace.log")), "");
    // Tracing is switched on directly so that OVLogTrace writes; the cleared file then holds just
    // the new line with its CRLF.
    COVEngine::SetTraceMode(1);
    COVEngine::OVLogTrace("new line");
    EXPECT_EQ(ReadFile(File("trace.log")), "new line\r\n");
}

}  // namespace
