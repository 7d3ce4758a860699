// What the tidewatch daemon tells and how it stops: failed runs reported with
// the task's id and result, and an exit-code trigger's slow check program
// that neither holds up the other tasks nor outlives the daemon.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "scheduler/triggers/event_triggers.h"
#include "tidewatch_fixture.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadFile;
using namespace tidewatchtest;

// Both failing tasks run "true" before the failing command, so each report names action 2; the
// empty command is expected to fail to start at all rather than exit with a code.
TEST_F(Tidewatch, ReportsEachFailedRunWithTheTaskAndItsResult) {
    const COleDateTime now = COleDateTime::GetCurrentTime();
    struct Case {
        std::string command;
        std::string says;
    };
    const Case cases[] = {
        {"exit 3", "failed: action 2 (DOS Command): Error : Exit code: 3"},
        {"", "failed: action 2 (DOS Command): Error running:"},
    };
    for (const Case& c : cases)
        AddTask("Fails with '" + c.command + "'", OnceAt(now), {Shell("true"), Shell(c.command)});
    AddTask("Succeeds", OnceAt(now), {Shell("true")});
    const std::string path = m_dir.File("main.tdw");
    Save(path);
    const std::string output = m_dir.File("daemon.txt");
    const pid_t daemon = StartTidewatch({path}, output);
    // Ids follow the order the tasks were added, so the cases are tasks 1 and 2 and "Succeeds" is
    // task 3.
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        EXPECT_TRUE(Says(
            output, "Task " + std::to_string(id) + " Fails with '" + c.command + "' " + c.says))
            << ReadFile(output);
    }
    EXPECT_TRUE(Says(output, "Starting task 3 Succeeds"));
    ::kill(daemon, SIGTERM);
    EXPECT_EQ(WaitExit(daemon), 0) << ReadFile(output);
    // Counting after the daemon has exited shows that no failure was reported twice and that
    // "Succeeds" added no line of its own.
    EXPECT_EQ(CountOf(ReadFile(output), " failed: "), 2) << ReadFile(output);
}

TEST_F(Tidewatch, ASlowExitCodeCheckHoldsUpNothingAndEndsWithTheDaemon) {
    const std::string pidFile = m_dir.File("check.pid");
    CDosCommand check;
    // The shell writes its own pid and then execs sleep, so the recorded pid is the sleeping check
    // itself, which must not outlive the daemon.
    check.SetCommandLine("echo $$ > '" + pidFile + "'; exec sleep 600");
    CExitCodeTrigger slow;
    slow.SetProgram(check);
    AddTask("Slow check", slow, {});
    const std::string ticks = AddTickingTask();
    const std::string path = m_dir.File("main.tdw");
    Save(path);
    const std::string output = m_dir.File("daemon.txt");
    const pid_t daemon = StartTidewatch({"--grace=2", path}, output);
    // Waiting for the newline means the pid was written in full before stoi parses it.
    ASSERT_TRUE(Eventually([&] { return ReadFile(pidFile).find('\n') != std::string::npos; }))
        << ReadFile(output);
    const pid_t checker = std::stoi(ReadFile(pidFile));

    // The other task goes on firing while the check runs.
    const std::size_t before = ReadFile(ticks).size();
    // Each tick appends "tick\n", which is 5 bytes, so 3 * 5 more bytes means three more runs
    // while the check still sleeps.
    EXPECT_TRUE(Eventually([&] { return ReadFile(ticks).size() >= before + 3 * 5; }))
        << ReadFile(output);
    ::kill(daemon, SIGTERM);
    EXPECT_EQ(WaitExit(daemon), 0) << ReadFile(output);
    // kill with signal 0 only probes the process; failing with ESRCH means it no longer exists.
    const bool gone = Eventually([&] { return ::kill(checker, 0) != 0 && errno == ESRCH; });
    EXPECT_TRUE(gone);
    // A surviving check is killed here so a failed test does not leave a ten-minute sleep behind.
    if (!gone) ::kill(checker, SIGKILL);
}

// Until the sleeper's pid is written, then its pid.
pid_t SleeperPid(const std::string& pidFile) {
    if (!Eventually([&] { return ReadFile(pidFile).find('\n') != std::string::npos; })) return -1;
    return std::stoi(ReadFile(pidFile));
}

// A process counts as gone once kill(pid, 0) fails or /proc shows it in state Z after the command
// name, because an exited process its parent has not reaped still answers kill.
bool IsGone(pid_t pid) {
    return Eventually([&] {
        return ::kill(pid, 0) != 0 ||
               ReadFile("/proc/" + std::to_string(pid) + "/stat").find(") Z") != std::string::npos;
    });
}

TEST_F(Tidewatch, StopSignalsEndARunAtOnceAndASecondOneCutsTheGracePeriodShort) {
    const std::string pidFile = m_dir.File("sleeper");
    // The shell backgrounds sleep and records its pid, so the test checks that the grandchild ends
    // with the run, not only the shell.
    const int id = AddTask("Sleeper", OnceAt(COleDateTime::GetCurrentTime()),
                           {Shell("sleep 300 & echo $! > '" + pidFile + "'; wait")});
    const std::string path = m_dir.File("main.tdw");
    Save(path);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int signals;
        int code;
    };
    const std::vector<Case> cases = {
        {"one task", {path, "/run:" + std::to_string(id)}, 1, 128 + SIGTERM},
        {"the daemon", {"--grace=600", path}, 2, 0},
    };
    for (const Case& c : cases) {
        ::unlink(pidFile.c_str());
        const std::string output = m_dir.File(std::string("output ") + c.what);
        const pid_t tidewatch = StartTidewatch(c.args, output);
        // The pid file was unlinked before this start, so the wait is for this case's sleeper and
        // not the previous one.
        const pid_t sleeper = SleeperPid(pidFile);
        ASSERT_GT(sleeper, 0) << c.what << "\n" << ReadFile(output);
        ::kill(tidewatch, SIGTERM);
        if (c.signals > 1) {
            // The second SIGTERM goes only after "Stopping" is logged, so it lands inside the
            // 600-second grace period instead of beside the first signal.
            ASSERT_TRUE(Says(output, "Stopping")) << ReadFile(output);
            ::kill(tidewatch, SIGTERM);
        }
        EXPECT_EQ(WaitExit(tidewatch), c.code) << c.what << "\n" << ReadFile(output);
        EXPECT_TRUE(IsGone(sleeper)) << c.what;
    }
}

}  // namespace
