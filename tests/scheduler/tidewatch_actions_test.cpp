// tidewatch running tasks whose actions are more than programs: macros run
// by the real ov, waits, files and logs, on real schedule files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <string>

#include "scheduler/actions/delay.h"
#include "scheduler/actions/file_operation.h"
#include "scheduler/actions/log_to_file.h"
#include "scheduler/actions/on_error.h"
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
    testsupport::WriteFile(macro, "WriteToFile(\"" + written +
                                      "\",\"from the macro\")\r\n"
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

// Actions read from a schedule with values no one should store: each fails
// (or is bounded) with a line that says why, and the run ends.
TEST_F(Tidewatch, ActionsWithAbsurdValuesFailClearlyAndTheRunEnds) {
    CDelay negative(CDelay::kSeconds);
    negative.SetDelay(-5);
    CLogToFile nameless;
    nameless.SetLogString("lost");
    COnError goOn;
    goOn.SetRetryFailAction(COnError::kContinue);
    goOn.SetRetry(1);
    goOn.SetNumRetries(-7);
    CFileOperation missing;
    missing.SetOperation(CFileOperation::kCopy);
    missing.SetSourceFiles({m_dir.File("no such file")});
    missing.SetDestinationFiles({m_dir.File("out")});
    const int id = AddManualTask("Absurd", {&negative, &nameless, &goOn, &missing});
    const std::string path = m_dir.File("main.tdw");
    Save(path);

    const Outcome outcome = Run({path, "/run:" + std::to_string(id)});
    EXPECT_EQ(outcome.code, 2) << outcome.output;  // the copy's file-not-found
    const std::string log = ReadFile(m_dir.File("error.log"));
    for (const char* line : {"a delay of -5 seconds taken as 0", "Error logging to file \r\n",
                             "-7 retries taken as 0", "Error during copy file operation. Error: 2"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// The daemon's loop fires a task whose action fails; its on-error action
// runs the recovery task once.
TEST_F(Tidewatch, TheDaemonRunsARecoveryTaskAfterAFailedRun) {
    const std::string recovered = m_dir.File("recovered");
    CDosCommand touch = Shell("echo run >> '" + recovered + "'");
    const int recovery = AddManualTask("Recovery", {&touch});
    const CDosCommand fails = Shell("exit 4");
    COnError onError;
    onError.SetRetryFailAction(COnError::kRunTask);
    onError.SetTaskId(recovery);
    CTask task;
    task.SetDescription("Fails once");
    const COnce now = OnceAt(COleDateTime::GetCurrentTime());
    task.SetTrigger(&now);
    task.AddAction(fails);
    task.AddAction(onError);
    m_schedule.AddTask(task);
    const std::string path = m_dir.File("main.tdw");
    Save(path);

    const std::string output = m_dir.File("daemon.txt");
    const pid_t daemon = StartTidewatch({path}, output);
    EXPECT_TRUE(Eventually([&] { return testsupport::FileExists(recovered); })) << ReadFile(output);
    EXPECT_TRUE(Says(output, "Starting task " + std::to_string(recovery) + " Recovery"))
        << ReadFile(output);
    EXPECT_TRUE(Says(output, "Fails once failed: Aborted")) << ReadFile(output);
    ::kill(daemon, SIGTERM);
    EXPECT_EQ(WaitExit(daemon), 0) << ReadFile(output);
    EXPECT_EQ(ReadFile(recovered), "run\n");
}

}  // namespace
