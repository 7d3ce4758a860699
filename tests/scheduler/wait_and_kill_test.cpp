// The wait, kill-program and log-to-file actions on real processes and
// files: waits that end by themselves, by time-out, by an abort of their
// task and by a stop request; programs ended by name; lines appended.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "common/process_mgr.h"
#include "common/profile.h"
#include "platform/stop_request.h"
#include "scheduler/actions/delay.h"
#include "scheduler/actions/kill_program.h"
#include "scheduler/actions/log_to_file.h"
#include "scheduler/actions/run_program.h"
#include "scheduler/tasks/scheduler.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/isolated_settings.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadFile;

using testsupport::Eventually;

// Each test gets isolated settings with its error log in their directory, and every child recorded
// here is killed and reaped when the test ends.
class ActionRuns : public ::testing::Test {
  protected:
    ActionRuns() { WriteProfileString("System", "ErrorLog", File("error.log")); }
    // SIGKILL followed by waitpid leaves neither a running sleep nor a zombie; a test that reaps
    // its children itself must clear the list first.
    ~ActionRuns() override {
        for (const pid_t pid : m_children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    std::string File(const std::string& name) const { return m_settings.Dir().File(name); }
    std::string Log() const {
        return FileExists(File("error.log")) ? ReadFile(File("error.log")) : "";
    }
    // A long-running program under a name no other process has.
    std::string StartUniqueProgram() {
        // The process id in the name keeps concurrent runs apart, and a copy of /bin/sleep under
        // that name makes the process run under it for 600 seconds; _exit(127) runs only if execl
        // fails.
        const std::string name = "vesk-target-" + std::to_string(::getpid());
        const std::string path = File(name);
        std::filesystem::copy_file("/bin/sleep", path);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl(path.c_str(), name.c_str(), "600", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        m_children.push_back(pid);
        return name;
    }
    // The program's process has ended (and is reaped).
    bool Ended(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == pid; }

    testsupport::IsolatedSettings m_settings;
    std::vector<pid_t> m_children;
};

struct WaitCase {
    const char* name;
    int type;
    int seconds, timeOut, appear;
    bool namesRunningProgram;  // else a name nothing runs under
    std::uint32_t result;
    const char* logs;
};

class WaitAction : public ActionRuns, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitAction, EndsWithItsResult) {
    const WaitCase& c = GetParam();
    CDelay wait(c.type);
    wait.SetDelay(c.seconds);
    wait.SetTimeOut(c.timeOut);
    wait.SetAppear(c.appear);
    // Cases that do not name a running program watch a name that no process uses.
    wait.SetProgramName(c.namesRunningProgram ? StartUniqueProgram() : "vesk-nothing-runs-so");
    if (c.namesRunningProgram) {
        const std::string name = wait.GetProgramName();
        // Waiting until the process manager sees the program keeps the wait from racing the
        // child's exec.
        ASSERT_TRUE(Eventually([&] { return CProcessMgr().IsProgramRunning(name) != 0; }));
    }
    wait.Run();
    EXPECT_EQ(wait.GetLastResult(), c.result);
    // Rows with an empty text pass this always, since find of an empty string returns 0.
    EXPECT_NE(Log().find(c.logs), std::string::npos) << Log();
}

// Negative seconds and time-outs are logged and used as 0. With a one-second time-out, a program
// that never appears or a running one that never ends gives kTimedOut, and kind 9 fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitAction,
    ::testing::Values(
        WaitCase{"no_seconds", CDelay::kSeconds, 0, 0, 1, false, CDelay::kSuccess, ""},
        WaitCase{"negative_seconds", CDelay::kSeconds, -3, 0, 1, false, CDelay::kSuccess,
                 "a delay of -3 seconds taken as 0"},
        WaitCase{"program_running", CDelay::kProgram, 0, 0, 1, true, CDelay::kSuccess, ""},
        WaitCase{"program_gone", CDelay::kProgram, 0, -1, 0, false, CDelay::kSuccess,
                 "a time-out of -1 seconds taken as 0"},
        WaitCase{"program_never_starts", CDelay::kProgram, 0, 1, 1, false, CDelay::kTimedOut,
                 "Timed out waiting for program vesk-nothing-runs-so to appear"},
        WaitCase{"program_never_ends", CDelay::kProgram, 0, 1, 0, true, CDelay::kTimedOut,
                 "to dissappear"},
        WaitCase{"no_such_kind", 9, 0, 0, 1, false, CDelay::kFailed, "no such kind of wait 9"}),
    [](const auto& info) { return std::string(info.param.name); });

// With nothing named, the window wait fails without waiting and logs why.
TEST_F(ActionRuns, AWaitForNothingNamedFailsAtOnce) {
    CDelay wait(CDelay::kWindow);
    wait.Run();
    EXPECT_EQ(wait.GetLastResultAsString(), "Error");
    EXPECT_NE(Log().find("nothing is named to wait for"), std::string::npos) << Log();
}

// A long wait in a running task ends when the task is aborted, and when the
// process is asked to stop.
TEST_F(ActionRuns, ALongWaitEndsOnAbortAndOnAStopRequest) {
    // The same task is started twice, once ended by Terminate and once by the process-wide stop
    // request; the longest delay means either run ends only through one of those two.
    CScheduler schedule;
    CDelay wait(CDelay::kSeconds);
    wait.SetDelay(CDelay::kMaxSeconds);
    CTask task;
    task.AddAction(wait);
    const int id = schedule.AddTask(task);
    CTask* running = nullptr;
    ASSERT_TRUE(schedule.GetTask(id, running));

    ASSERT_EQ(schedule.StartTask(id), CScheduler::StartOutcome::kStarted);
    ASSERT_TRUE(Eventually([&] { return running->GetActions()[0]->IsRunning() != 0; }));
    running->Terminate(120000);
    EXPECT_TRUE(running->WaitForWorker(0));

    ASSERT_EQ(schedule.StartTask(id), CScheduler::StartOutcome::kStarted);
    ASSERT_TRUE(Eventually([&] { return running->GetActions()[0]->IsRunning() != 0; }));
    platform::RequestStop();
    const bool ended = running->WaitForWorker(120000);
    // The stop request is cleared before any expectation, so a failure does not leave it set for
    // later tests in the process.
    platform::ClearStopRequest();
    EXPECT_TRUE(ended);
    EXPECT_EQ(running->GetActions()[0]->GetLastResultAsString(), "Error");
}

// A wait that times out aborts its task, unless told to go on.
TEST_F(ActionRuns, ATimedOutWaitAbortsItsTaskUnlessToldToGoOn) {
    // With timeOutAction 0 the timed-out wait aborts the task, so the touch never runs and the
    // marker is missing. With 1 the task goes on and creates the marker, and the task is not
    // aborted.
    for (const int timeOutAction : {0, 1}) {
        CScheduler schedule;
        CDelay wait(CDelay::kProgram);
        wait.SetProgramName("vesk-nothing-runs-so");
        wait.SetTimeOut(1);
        wait.SetTimeOutAction(timeOutAction);
        const std::string marker = File("after" + std::to_string(timeOutAction));
        CDosCommand after;
        after.SetCommandLine("touch '" + marker + "'");
        after.SetSuspend(1);
        CTask task;
        task.AddAction(wait);
        task.AddAction(after);
        const int id = schedule.AddTask(task);
        CTask* running = nullptr;
        ASSERT_TRUE(schedule.GetTask(id, running));
        ASSERT_EQ(schedule.StartTask(id), CScheduler::StartOutcome::kStarted);
        ASSERT_TRUE(running->WaitForWorker(120000));
        EXPECT_EQ(running->GetActions()[0]->GetLastResultAsString(), "Timed out");
        EXPECT_EQ(FileExists(marker), timeOutAction != 0) << timeOutAction;
        EXPECT_EQ(running->IsAbort() != 0, timeOutAction == 0) << timeOutAction;
    }
}

// Two processes run the same copied file; a path in another directory shows that only the file
// name is matched.
TEST_F(ActionRuns, KillProgramEndsEveryProcessOfThatName) {
    const std::string name = StartUniqueProgram();
    const pid_t first = m_children.back();
    const pid_t second = ::fork();
    if (second == 0) {
        ::execl(File(name).c_str(), name.c_str(), "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    m_children.push_back(second);
    ASSERT_TRUE(Eventually([&] { return CProcessMgr().FindRunningPrograms(name).size() == 2; }));

    CKillProgram kill;
    kill.SetFileName("/some/other/dir/" + name);  // only the file name counts
    kill.Run();
    EXPECT_EQ(kill.GetLastResultAsString(), "Success");
    EXPECT_TRUE(Eventually([&] { return Ended(first) && Ended(second); }));
    // Ended has already reaped both children, so the list is cleared to keep the destructor from
    // killing and waiting on stale pids.
    m_children.clear();

    kill.Run();  // nothing of that name runs now
    EXPECT_EQ(kill.GetLastResultAsString(), "Error");
    // With nothing to end, the text reads "Error" but the result code stays 0.
    EXPECT_EQ(kill.GetLastResult(), 0u);  // never a failure for its task
}

// The first line has no stamp and the second has a date and time before its text; both end in CR
// LF and the file is appended to. A path in a missing directory gives "Error", a nonzero result
// and a logged message naming the file.
TEST_F(ActionRuns, LogToFileAppendsOneLineWithOrWithoutTheStamp) {
    CLogToFile log;
    log.SetFileName(File("task.log"));
    log.SetLogString("first");
    log.Run();
    log.SetLogString("second");
    log.SetAddDateTime(1);
    log.Run();
    EXPECT_EQ(log.GetLastResultAsString(), "Success");
    EXPECT_EQ(log.GetLastResult(), 0u);
    const std::string text = ReadFile(File("task.log"));
    EXPECT_TRUE(std::regex_match(
        text,
        std::regex("first\r\n[0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} second\r\n")))
        << text;

    log.SetFileName(File("no/such/dir/task.log"));
    log.Run();
    EXPECT_EQ(log.GetLastResultAsString(), "Error");
    EXPECT_NE(log.GetLastResult(), 0u);
    EXPECT_NE(Log().find("Error logging to file " + File("no/such/dir/task.log")),
              std::string::npos)
        << Log();
}

}  // namespace
