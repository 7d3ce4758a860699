// tidewatch running tasks whose actions are more than programs: macros run
// by the real ov, waits, files and logs, on real schedule files.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "scheduler/actions/run_program.h"
#include "tidewatch_fixture.h"

namespace {

using testsupport::ReadFile;
using namespace tidewatchtest;

COrvandelMacro MacroAction(const std::string& path) {
    COrvandelMacro action;
    action.SetCommandLine(path);
    action.SetSuspend(1);  // the task waits for the macro and takes its exit code
    return action;
}

TEST_F(Tidewatch, RunsAMacroWhosePathHoldsBlanksAndQuotes) {
    const std::string folder = m_dir.File("my \"odd\" macros");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string macro = folder + "/write it.ov";
    const std::string written = m_dir.File("written.txt");
    testsupport::WriteFile(macro, "WriteToFile(\"" + written + "\",\"from the macro\")\r\n"
                                  "SetExitCode(7)\r\n");
    const COrvandelMacro action = MacroAction(macro);
    const int id = AddManualTask("Macro", {&action});
    const std::string path = m_dir.File("main.tdw");
    Save(path);

    const Outcome outcome = Run({path, "/run:" + std::to_string(id)});
    EXPECT_EQ(outcome.code, 7) << outcome.output;
    EXPECT_EQ(ReadFile(written), "from the macro");
    EXPECT_NE(outcome.output.find("Error : Exit code: 7"), std::string::npos) << outcome.output;
}

TEST_F(Tidewatch, AMissingMacroFailsWithTheRunnersCode) {
    const COrvandelMacro action = MacroAction(m_dir.File("no such macro.ov"));
    const int id = AddManualTask("Missing macro", {&action});
    const std::string path = m_dir.File("main.tdw");
    Save(path);

    const Outcome outcome = Run({path, "/run:" + std::to_string(id)});
    // ov's own code for a macro file it cannot open.
    EXPECT_EQ(outcome.code, 100) << outcome.output;
}

}  // namespace
