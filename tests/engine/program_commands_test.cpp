// Starting real programs, waiting for them and reading their exit codes,
// ending them by name.
#include <sys/wait.h>

#include <thread>

#include "commands/started_program.h"
#include "engine/macro_errors.h"
#include "program_commands_fixture.h"
#include "tidewatch_fixture.h"

namespace {

TEST_F(ProgramCommands, RunAndWaitGiveTheProgramsExitCode) {
    struct Case {
        std::string command;
        std::string exitCode;
    };
    const Case cases[] = {
        {"true", "0"},
        {"sh -c \"exit 3\"", "3"},
        {"sh -c \"kill -TERM $$\"", "143"},  // 128 + the signal
        // One argument with a blank and a quote stays one argument.
        {"sh -c \"test \\\"$1\\\" = 'a \\\"b'\" x \"a \\\"b\"", "0"},
        {"true.exe", "0"},                   // a Windows program name
        {"C:\\bin\\sh -c \"exit 4\"", "4"},  // a Windows path through the drive map
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(RunWith("RunProgram(%CMD)", c.command), 1) << ErrorLog();
        EXPECT_EQ(Run("WaitForProgram(10000, %RC)"), 1);
        EXPECT_EQ(Var("%RC"), c.exitCode);
    }
}

TEST_F(ProgramCommands, AWaitedProgramIsForgotten) {
    ASSERT_EQ(Run("RunProgram(true)"), 1);
    ASSERT_EQ(Run("WaitForProgram()"), 1);
    COVEngine::SaveVariable("%RC", "7");
    EXPECT_EQ(Run("WaitForProgram(100, %RC)"), 0);
    EXPECT_EQ(Var("%RC"), "0");
    // -1 is "no limit"; any other negative time is a mistake.
    EXPECT_EQ(Run("WaitForProgram(-5)"), 0);
    EXPECT_EQ(m_macro.GetLastError(), kMacroErrorIllegalParameter);
}

TEST_F(ProgramCommands, AWaitEndsOnItsTimeOutAndOnAStopRequest) {
    const std::string sleeper = UniqueProgram("/usr/bin/sleep", "vesk-waited");
    ASSERT_EQ(RunWith("RunProgram(%CMD)", sleeper + " 60"), 1);
    EXPECT_EQ(Run("WaitForProgram(50, %RC)"), 0);
    EXPECT_EQ(Var("%RC"), "0");
    std::thread stopper([] { platform::RequestStop(); });
    EXPECT_EQ(Run("WaitForProgram(-1)"), 0);  // ends although unlimited
    stopper.join();
    platform::ClearStopRequest();
    // The program is still followed after an interrupted wait.
    EXPECT_EQ(Run("WaitForProgram(20)"), 0);
    ASSERT_EQ(RunWith("KillProgram(%CMD)", sleeper), 1);
    EXPECT_EQ(Run("WaitForProgram(10000, %RC)"), 1);
    EXPECT_EQ(Var("%RC"), "143");
}

TEST_F(ProgramCommands, UnknownStartKeywordsAndMissingProgramsStartNothing) {
    const std::string marker = File("started");
    struct Case {
        std::string line;
        int result;
    };
    const Case cases[] = {
        {"RunProgram(%CMD, Sideways)", 0}, {"RunProgram(%CMD, minimized)", 1},
        {"RunProgram(%CMD, HIDDEN)", 1},   {"RunProgram(%CMD, Maximized)", 1},
        {"RunProgram(%CMD,  Normal )", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::filesystem::remove(marker);
        EXPECT_EQ(RunWith(c.line, "touch \"" + marker + "\""), c.result);
        if (c.result == 1) ASSERT_EQ(Run("WaitForProgram(10000)"), 1);
        EXPECT_EQ(testsupport::FileExists(marker), c.result == 1);
    }
    EXPECT_NE(ErrorLog().find("unknown start keyword \"Sideways\""), std::string::npos);

    EXPECT_EQ(Run("RunProgram(\"no-such-program-anywhere --flag\")"), 0);
    EXPECT_NE(ErrorLog().find("no program \"no-such-program-anywhere --flag\""), std::string::npos);
    EXPECT_EQ(Run("RunProgram(\"\")"), 0);
    const std::string notExecutable = File("plain.txt");
    testsupport::WriteFile(notExecutable, "text");
    EXPECT_EQ(RunWith("RunProgram(%CMD)", notExecutable), 0);
}

TEST_F(ProgramCommands, KillProgramEndsEveryCopyAndIsProgramRunningSeesThem) {
    const std::string sleeper = UniqueProgram("/usr/bin/sleep", "vesk-sleeper");
    const std::string name = sleeper.substr(sleeper.rfind('/') + 1);
    const std::string stubborn = UniqueProgram("/usr/bin/sh", "vesk-stubborn");
    ASSERT_EQ(RunWith("RunProgram(%CMD)", sleeper + " 60"), 1);
    ASSERT_EQ(RunWith("RunProgram(%CMD)", sleeper + " 60"), 1);
    for (const std::string& form : {name, name + ".EXE", sleeper})
        EXPECT_EQ(RunWith("IsProgramRunning(%CMD)", form), 1) << form;

    EXPECT_EQ(RunWith("KillProgram(%CMD)", "C:\\somewhere\\" + name + ".exe"), 1) << ErrorLog();
    EXPECT_EQ(Run("WaitForProgram(10000, %RC)"), 1);
    EXPECT_EQ(Var("%RC"), "143");
    EXPECT_EQ(RunWith("IsProgramRunning(%CMD)", name), 0);
    EXPECT_EQ(RunWith("KillProgram(%CMD)", name), 0);  // nothing left to end

    // A program that ignores the request to end is killed. It waits on a
    // FIFO it holds open itself: no child of its own outlives it.
    const std::string fifo = File("never-written");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(RunWith("RunProgram(%CMD)",
                      stubborn + " -c \"trap '' TERM; exec 3<>'" + fifo + "'; read x <&3\""),
              1);
    ASSERT_TRUE(tidewatchtest::Eventually(
        [&] { return RunWith("IsProgramRunning(%CMD)", stubborn) == 1; }));
    EXPECT_EQ(RunWith("KillProgram(%CMD)", stubborn), 1) << ErrorLog();
    EXPECT_EQ(Run("WaitForProgram(10000, %RC)"), 1);
    EXPECT_EQ(Var("%RC"), "137");
    EXPECT_EQ(RunWith("IsProgramRunning(%CMD)", ""), 0);
}

// The real scheduler host runs a task of a schedule whose file name holds
// blanks and quotes: it reaches the host as one argument.
class SchedulerTaskCommand : public tidewatchtest::Tidewatch {
  protected:
    testsupport::ScopedEnv m_path{
        "PATH", std::filesystem::path(TIDEWATCH_PATH).parent_path().string() + ":/usr/bin:/bin"};
    CMacro m_macro{std::vector<std::string>{}};
};

TEST_F(SchedulerTaskCommand, RunsTheTaskAndGivesItsExitCode) {
    const std::string marker = m_dir.File("ran");
    const int id = AddTask("Stamp", tidewatchtest::OnceAt(COleDateTime(2030, 1, 1, 0, 0, 0)),
                           {tidewatchtest::Shell("touch '" + marker + "'; exit 5")});
    const std::string path = m_dir.File("my \"week\" schedule.tdw");
    Save(path);
    COVEngine::ClearVariables();
    COVEngine::SaveVariable("%FILE", path);
    ASSERT_EQ(m_macro.Execute("RunTidewatchTask(%FILE, " + std::to_string(id) + ")"), 1);
    EXPECT_EQ(m_macro.Execute("WaitForProgram(60000, %RC)"), 1);
    std::string code = "%RC";
    EXPECT_EQ(COVEngine::GetVariable(code), "5");
    EXPECT_TRUE(testsupport::FileExists(marker));
    EXPECT_EQ(m_macro.Execute("RunTidewatchTask(%FILE, 1, Sideways)"), 0);
}

}  // namespace

namespace {

TEST_F(ProgramCommands, IsProgramRunningKnowsArgvZeroAndLeavesOutEndedPrograms) {
    const std::string sleeper = UniqueProgram("/usr/bin/sleep", "vesk-target");
    const std::string alias = File("vesk-alias-" + std::to_string(::getpid()));
    std::filesystem::create_symlink(sleeper, alias);
    // Started through the link: the executable is the target, argv[0] the link.
    ASSERT_EQ(RunWith("RunProgram(%CMD)", alias + " 60"), 1);
    // As for the stubborn program above: on a loaded machine the new process
    // may show its own argv a moment after the start returned.
    EXPECT_TRUE(tidewatchtest::Eventually([&] {
        return RunWith("IsProgramRunning(%CMD)", alias.substr(alias.rfind('/') + 1)) == 1;
    }));
    EXPECT_EQ(RunWith("KillProgram(%CMD)", sleeper), 1);
    // Ended but not yet waited for: a zombie, which runs no more.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(StartedProgramId()), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(RunWith("IsProgramRunning(%CMD)", sleeper), 0);
    EXPECT_EQ(Run("WaitForProgram(10000, %RC)"), 1);
    EXPECT_EQ(Var("%RC"), "143");
}

}  // namespace

// A shell command runs in the background, with the shell's own syntax, and
// is no program WaitForProgram waits for.
TEST_F(ProgramCommands, ADosCommandRunsInTheShellWithoutAWait) {
    const std::string marker = File("from shell");
    ASSERT_EQ(RunWith("RunDOSCommand(%CMD)",
                      "echo one > '" + marker + "' && echo two >> '" + marker + "'"),
              1)
        << ErrorLog();
    const auto done = [&] {
        return testsupport::FileExists(marker) && testsupport::ReadFile(marker) == "one\ntwo\n";
    };
    for (int i = 0; i < 1000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(done());
    EXPECT_EQ(Run("WaitForProgram(0, %RC)"), 0);
}
