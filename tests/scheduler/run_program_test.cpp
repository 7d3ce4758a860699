// The run-program and DOS-command actions on real programs: argument
// vectors without a shell, working directories, exit codes read after the
// program ended, start failures and cancelling.
#include "scheduler/actions/run_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "common/profile.h"
#include "scheduler/tasks/task.h"
#include "support/isolated_settings.h"
#include "support/temp_dir.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadFile;

// Gives each test its own settings and temporary directory, and points the System ErrorLog entry
// at error.log there, so errors the action logs can be read back.
class RunProgramAction : public ::testing::Test {
  protected:
    RunProgramAction() { WriteProfileString("System", "ErrorLog", m_dir.File("error.log")); }

    // Runs the action as a task's worker does with Suspend set: Run, then
    // wait while IsSuspended.
    static void RunToEnd(CRunProgram& action) {
        // Suspend makes Run's result wait for the program's exit code; without it the result only
        // says that the program started.
        action.SetSuspend(1);
        action.Run();
        // Spins until the action is no longer suspended, which these tests take as the sign that
        // the exit code is stored; a program that never ends keeps this loop going.
        while (action.IsSuspended()) {
        }
    }

    testsupport::IsolatedSettings m_settings;
    testsupport::TempDir m_dir;
};

// One exit-code row: dos picks CDosCommand over CRunProgram, result and text are the expected last
// result and its string form, and name labels the test instance.
struct ExitCase {
    const char* name;
    bool dos;
    std::string command;
    std::uint32_t result;
    const char* text;
};

class ExitCodes : public RunProgramAction, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitCodes, AreTheResultAfterTheProgramEnded) {
    const ExitCase& c = GetParam();
    CDosCommand dos;
    CRunProgram program;
    // Bound through a CRunProgram reference, so both kinds of action go through the same RunToEnd
    // and the same getters.
    CRunProgram& action = c.dos ? dos : program;
    action.SetCommandLine(c.command);
    EXPECT_EQ(action.GetLastResult(), CBaseAction::kNotRun);
    EXPECT_EQ(action.GetLastResultAsString(), "None");
    RunToEnd(action);
    EXPECT_EQ(action.GetLastResult(), c.result);
    EXPECT_EQ(action.GetLastResultAsString(), c.text);
}

// Worked case: kill -KILL $$ makes the shell kill itself with signal 9, so the result is 128 + 9 =
// 137. A program that cannot start, or an empty DOS line, gives kStartFailure and a text with the
// command and the system error.
INSTANTIATE_TEST_SUITE_P(
    Programs, ExitCodes,
    ::testing::Values(
        ExitCase{"true", false, "true", 0, "Success"},
        ExitCase{"false", false, "false", 1, "Error : Exit code: 1"},
        ExitCase{"dos_exit", true, "exit 7", 7, "Error : Exit code: 7"},
        ExitCase{"dos_pipeline", true, "echo x | grep -q y", 1, "Error : Exit code: 1"},
        ExitCase{"killed", true, "kill -KILL $$", 128 + SIGKILL, "Error : Exit code: 137"},
        ExitCase{"missing", false, "no-such-program-here", CRunProgram::kStartFailure,
                 "Error running: no-such-program-here Error: No such file or "
                 "directory"},
        ExitCase{"empty_dos", true, "", CRunProgram::kStartFailure,
                 "Error running:  Error: No such file or directory"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(RunProgramAction, StartsProgramsWithAnArgumentVectorAndNoShell) {
    CRunProgram action;
    // A shell would split at ";" and expand "$HOME" and "*".
    action.SetCommandLine("touch \"a b;c\" $HOME * plain");
    action.SetWorkingDir(m_dir.Path());
    RunToEnd(action);
    EXPECT_EQ(action.GetLastResult(), 0u);
    // Every word became one file name as written: the quotes grouped a b;c, and ;, $HOME and *
    // stayed literal.
    for (const char* name : {"a b;c", "$HOME", "*", "plain"})
        EXPECT_TRUE(FileExists(m_dir.File(name))) << name;
}

TEST_F(RunProgramAction, RunsTheDosCommandThroughTheShellWithTranslations) {
    CTask task;
    task.SetTranslationString("%OUT%", m_dir.File("out.txt"));
    CDosCommand action;
    action.SetCommandLine("echo one > '%OUT%'; echo two >> '%OUT%'");
    task.AddAction(action);
    // The action stored in the task is the one run, since it carries the task's %OUT% translation;
    // its execute line starts with /bin/sh -c.
    auto& added = static_cast<CDosCommand&>(*task.GetActions()[0]);
    EXPECT_EQ(added.GetExecuteLine(), "/bin/sh -c echo one > '" + m_dir.File("out.txt") +
                                          "'; echo two >> '" + m_dir.File("out.txt") + "'");
    RunToEnd(added);
    EXPECT_EQ(ReadFile(m_dir.File("out.txt")), "one\ntwo\n");
    EXPECT_EQ(CDosCommand().GetExecuteLine(), "");
}

TEST_F(RunProgramAction, ReportsEachRunsOwnExitCode) {
    CDosCommand action;
    action.SetCommandLine("exit $(cat '" + m_dir.File("code") + "')");
    // 3, 5, then 0: each run must report its own code, and a success after failures must read 0.
    for (const char* code : {"3", "5", "0"}) {
        testsupport::WriteFile(m_dir.File("code"), code);
        RunToEnd(action);
        EXPECT_EQ(action.GetLastResult(), static_cast<std::uint32_t>(std::stoi(code)));
    }
}

TEST_F(RunProgramAction, WithoutSuspendTheResultSaysTheProgramStarted) {
    CDosCommand action;
    action.SetCommandLine("exit 9");
    // Run returns once the program has started, so the result is 0 even though the shell will exit
    // 9.
    action.Run();
    EXPECT_EQ(action.GetLastResult(), 0u);
    EXPECT_EQ(action.IsSuspended(), 0);
}

TEST_F(RunProgramAction, AMissingWorkingDirectoryIsLoggedAndTheProgramStillRuns) {
    CDosCommand action;
    action.SetCommandLine("pwd > '" + m_dir.File("pwd") + "'");
    action.SetWorkingDir(m_dir.File("missing"));
    RunToEnd(action);
    EXPECT_EQ(action.GetLastResult(), 0u);
    // The error log must name the missing directory, while the shell still runs and succeeds.
    EXPECT_NE(ReadFile(m_dir.File("error.log"))
                  .find("Error setting working directory to " + m_dir.File("missing")),
              std::string::npos);
}

TEST_F(RunProgramAction, CancelEndsTheProgramAndTheProgramsItStarted) {
    CDosCommand action;
    // The shell's child writes its pid, then outlives the shell unless its
    // process group is ended too.
    action.SetCommandLine("sleep 60 & echo $! > '" + m_dir.File("child") + "'; wait");
    action.SetSuspend(1);
    action.Run();
    // Polls until the pid is written; the action must stay suspended meanwhile, because the shell
    // is waiting on sleep.
    while (!FileExists(m_dir.File("child")) || ReadFile(m_dir.File("child")).empty())
        ASSERT_EQ(action.IsSuspended(), 1);
    const pid_t child = std::stoi(ReadFile(m_dir.File("child")));
    action.Cancel();
    // SIGTERM is 15, so the expected result is 128 + 15 = 143.
    EXPECT_EQ(action.GetLastResult(), 128u + SIGTERM);
    EXPECT_EQ(action.IsSuspended(), 0);
    // The orphaned sleep is re-parented and reaped by init; give it a moment.
    bool gone = false;
    // Up to 500 checks 10 ms apart, about five seconds. The sleep counts as gone once kill with
    // signal 0 fails, or once its /proc stat shows state Z, a zombie not yet reaped.
    for (int i = 0; i < 500 && !gone; ++i) {
        gone =
            ::kill(child, 0) != 0 ||
            ReadFile("/proc/" + std::to_string(child) + "/stat").find(") Z") != std::string::npos;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
}

}  // namespace
