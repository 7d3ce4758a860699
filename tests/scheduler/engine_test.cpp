// The scheduler loop and task runs: which tasks fire, in what order the host
// hears of them, how the loop holds on a suspended task, aborts, retries,
// and what a run leaves in the logs and the schedule file. The loop runs on
// its real thread; programs are real (/bin/sh); the clock is injected where a
// test needs "now" to move.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/profile.h"
#include "scheduler/actions/run_program.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/triggers/clock.h"
#include "scheduler/triggers/schedule_triggers.h"
#include "support/eventually.h"
#include "support/isolated_settings.h"
#include "support/temp_dir.h"
#include "test_clocks.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadFile;

using testsupport::Eventually;

// Every fixture clock and trigger time is set relative to this start, so "now" moves only when a
// test calls Set on its clock.
const COleDateTime kStart(2026, 12, 12, 8, 0, 0);

COnce OnceAt(const COleDateTime& time) {
    COnce trigger;
    trigger.SetNextScheduledTime(time);
    return trigger;
}

// The suspend flag is stored on the action as 1 or 0. An empty command, as the large-schedule test
// uses, still gives each task one action.
CDosCommand Shell(const std::string& command, bool suspend = false) {
    CDosCommand action;
    action.SetCommandLine(command);
    action.SetSuspend(suspend ? 1 : 0);
    return action;
}

CTask MakeTask(const std::string& description, const CBaseTrigger& trigger,
               const std::vector<CDosCommand>& actions) {
    CTask task;
    task.SetDescription(description);
    task.SetTrigger(&trigger);
    for (const CDosCommand& action : actions) task.AddAction(action);
    return task;
}

// A trigger that is due on every visit: for the rules about overlapping runs.
class AlwaysDue : public CBaseTrigger {
  public:
    // Returns a copy of the derived type, so a cloned trigger still reports itself due on every
    // visit.
    std::unique_ptr<CBaseTrigger> Clone() const override {
        return std::make_unique<AlwaysDue>(*this);
    }
    // Due on every pass, so only the scheduler's own rule against overlapping runs can hold back a
    // second run.
    bool IsTriggered() override { return true; }
};

// An action that sets the task's retry or abort request on the runs the test
// names, and notes every run in a file.
class RequestingAction : public CBaseAction {
  public:
    enum Request { none, retry, abort };
    // times counts how many runs, from the first, set the request. Later runs only note
    // themselves.
    RequestingAction(std::string file, Request request, int times)
        : m_file(std::move(file)), m_request(request), m_times(times) {}
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<RequestingAction>(*this);
    }
    void Run() override {
        // One "R" is appended per run, so the file's text spells out the number of runs: "RRR" is
        // three.
        testsupport::WriteFile(m_file, ReadFile(m_file) + "R");
        // m_times lives in the action object and drops across the retries of one task run. That is
        // how "retry_twice" stops after the third run instead of retrying forever.
        if (m_times <= 0) return;
        --m_times;
        if (m_request == retry) GetTask()->SetRequestRetry(1);
        if (m_request == abort) GetTask()->SetRequestAbort(1);
    }

  private:
    std::string m_file;
    Request m_request;
    int m_times;
};

// The process's mapped memory (VmSize), in KiB.
long MappedKiB() {
    // The function returns 0 when the status file or its VmSize line cannot be read.
    std::ifstream status("/proc/self/status");
    std::string line;
    // substr(7) drops the "VmSize:" prefix. std::stol then skips the padding and stops at the "
    // kB" unit, so "VmSize:   123456 kB" gives 123456.
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    return 0;
}

long DefaultThreadStackKiB() {
    pthread_attr_t attr;
    std::size_t bytes = 0;
    // Reads the stack size that new threads get by default, through the glibc extension. A result
    // of 0 means it could not be read, and the caller asserts against that.
    if (pthread_getattr_default_np(&attr) != 0) return 0;
    pthread_attr_getstacksize(&attr, &bytes);
    pthread_attr_destroy(&attr);
    // Bytes are rounded down to whole KiB: 8388608 bytes gives 8192.
    return static_cast<long>(bytes / 1024);
}

class SchedulerEngine : public ::testing::Test {
  protected:
    // m_dir is built before this body runs, so the error log can be pointed into it. Tests then
    // search that file for the lines the scheduler writes.
    SchedulerEngine() { WriteProfileString("System", "ErrorLog", m_dir.File("error.log")); }

    std::string Out(const std::string& name) const { return m_dir.File(name); }
    // The pointer starts as nullptr and is returned as GetTask leaves it, so callers can test it
    // for nullptr.
    CTask* Task(int id) {
        CTask* task = nullptr;
        m_scheduler.GetTask(id, task);
        return task;
    }
    // Waits for `passes` more full passes of the loop.
    void Passes(std::uint64_t passes) { ASSERT_TRUE(m_scheduler.WaitForPasses(passes, 20000)); }

    // Members are built in this order and destroyed in reverse. The scheduler, declared last, is
    // therefore destroyed before the clock, the temp dir and the settings.
    testsupport::IsolatedSettings m_settings;
    testsupport::TempDir m_dir;
    ManualClock m_clock{kStart};
    CScheduler m_scheduler;
};

TEST_F(SchedulerEngine, RunsADueTaskOnceWithTheHostCallbacksInOrder) {
    std::mutex mutex;
    std::vector<std::string> calls;
    // Each named callback keeps its own copy of what but shares mutex and calls by reference. It
    // locks because the loop calls it from its own thread.
    const auto record = [&](const char* what) {
        return [&, what](HWND user, CTask* task) {
            std::lock_guard<std::mutex> guard(mutex);
            calls.push_back(std::string(what) + ":" + std::to_string(user) + ":" +
                            std::to_string(task->GetID()));
        };
    };
    // 42 comes back as the user argument of every callback, which the expected strings check as
    // ":42:".
    m_scheduler.SetWindowHandle(42);
    m_scheduler.SetPreLaunchFunction(record("pre"));
    m_scheduler.SetPostLaunchFunction(record("post"));
    m_scheduler.SetTaskChangeFunction(record("change"));

    CTask task = MakeTask("Say hello", OnceAt(kStart + 60),
                          {Shell("echo hello >> '" + Out("hello.txt") + "'", true)});
    task.SetLog(1);
    task.SetLogFile(Out("Tidewatch.log"));
    m_scheduler.AddTask(task);
    // The second Run(0) returns 0 because the loop is already running.
    ASSERT_EQ(m_scheduler.Run(0), 1);
    EXPECT_EQ(m_scheduler.Run(0), 0);

    // Three passes at kStart, a minute before the task is due, must leave the output file absent.
    Passes(3);
    EXPECT_FALSE(FileExists(Out("hello.txt")));
    m_clock.Set(kStart + 60);
    ASSERT_TRUE(
        Eventually([&] { return Task(1)->GetLastActionResult() == 0 && !Task(1)->IsRunning(); }));
    // Three more passes let any late change callbacks arrive before the list is read.
    Passes(3);

    EXPECT_EQ(ReadFile(Out("hello.txt")), "hello\n");
    // The recorded run time is the due time, kStart + 60, which is also where the clock stands.
    EXPECT_EQ(Task(1)->GetLastRuntime(), kStart + 60);
    EXPECT_NE(ReadFile(Out("Tidewatch.log")).find(" Say hello\r\n"), std::string::npos);
    std::lock_guard<std::mutex> guard(mutex);
    // Only the first two calls are fixed, pre then post; each later call must be a change notice
    // for task 1.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "pre:42:1");
    EXPECT_EQ(calls[1], "post:42:1");
    for (std::size_t i = 2; i < calls.size(); ++i) EXPECT_EQ(calls[i], "change:42:1");
}

TEST_F(SchedulerEngine, FiresEveryTaskOfALargeScheduleBeforeItIsPastDue) {
    // With one task visited per tenth of a second, most of these would be
    // more than 10 seconds late and be skipped as past due.
    constexpr int kTasks = 1000;
    // All 1000 tasks fall due at kStart + 5. Each one is checked below.
    for (int i = 0; i < kTasks; ++i) {
        CTask task = MakeTask("Task " + std::to_string(i), OnceAt(kStart + 5), {Shell("")});
        m_scheduler.AddTask(task);
    }
    m_scheduler.Run(0);
    Passes(2);
    m_clock.Set(kStart + 5);
    Passes(2);
    m_clock.Set(kStart + 20);  // now past due for any task not yet fired
    Passes(2);
    // Waits until no run is left before counting, so the count does not race the workers.
    ASSERT_TRUE(m_scheduler.WaitForRunningTasks(20000));
    int fired = 0;
    for (const auto& [id, task] : m_scheduler.GetTasks())
        if (task->GetLastRuntime() == kStart + 5) ++fired;
    EXPECT_EQ(fired, kTasks);
}

TEST_F(SchedulerEngine, JoinsTheThreadOfAnEndedRunBeforeTheTasksNextRun) {
    // A finished thread that nobody joins keeps its stack mapped: with one
    // per task, a large schedule that has run once holds gigabytes.
    constexpr int kTasks = 300;
    for (int i = 0; i < kTasks; ++i) {
        // The tasks have no actions, so each run is little more than its worker thread starting
        // and ending.
        CTask task = MakeTask("Task " + std::to_string(i), OnceAt(kStart + 5), {});
        m_scheduler.AddTask(task);
    }
    m_scheduler.Run(0);
    Passes(2);
    // Mapped size is taken after the loop has settled but before any task runs, so the difference
    // covers all 300 runs.
    const long before = MappedKiB();
    m_clock.Set(kStart + 5);
    ASSERT_TRUE(Eventually([&] {
        for (const auto& [id, task] : m_scheduler.GetTasks())
            if (task->GetLastRuntime() != kStart + 5) return false;
        return true;
    }));
    ASSERT_TRUE(m_scheduler.WaitForRunningTasks(20000));
    Passes(2);
    const long stackKiB = DefaultThreadStackKiB();
    ASSERT_GT(stackKiB, 0);
    // The bound is half of what 300 unjoined stacks would hold. With an 8192 KiB default stack,
    // growth must stay under 300 × 8192 / 2 = 1228800 KiB.
    EXPECT_LT(MappedKiB() - before, kTasks * stackKiB / 2);
}

TEST_F(SchedulerEngine, LeavesDisabledTasksAndAppliesTheDisableAndDeleteFlags) {
    CTask disabled =
        MakeTask("Disabled", OnceAt(kStart), {Shell("touch '" + Out("disabled") + "'")});
    disabled.SetEnabled(0);
    CTask disableAfter = MakeTask("Disable after", OnceAt(kStart), {Shell("true")});
    disableAfter.SetDisable(1);
    CTask deleteAfter =
        MakeTask("Delete after", OnceAt(kStart), {Shell("touch '" + Out("deleted") + "'", true)});
    deleteAfter.SetDelete(1);
    m_scheduler.AddTask(disabled);
    m_scheduler.AddTask(disableAfter);
    // The checks below assume IDs 1, 2 and 3 in the order the tasks were added: disabled,
    // disable-after, delete-after.
    m_scheduler.AddTask(deleteAfter);
    m_scheduler.Run(0);

    // Only the delete-after task leaves the schedule, so the count falls from 3 to 2 once it has
    // run.
    ASSERT_TRUE(Eventually([&] { return m_scheduler.GetTaskCount() == 2; }));
    EXPECT_TRUE(FileExists(Out("deleted")));
    ASSERT_TRUE(Eventually([&] { return Task(2)->IsEnabled() == 0; }));
    // The disabled task never ran, so its last run time is still NeverDateTime().
    EXPECT_EQ(Task(1)->GetLastRuntime(), NeverDateTime());
    EXPECT_FALSE(FileExists(Out("disabled")));
}

TEST_F(SchedulerEngine, HoldsTheLoopOnARunningTaskWithSuspendSet) {
    const std::string gate = Out("gate");
    CTask holder = MakeTask("Holder", OnceAt(kStart),
                            {Shell("while [ ! -e '" + gate + "' ]; do sleep 0.02; done", true)});
    // The suspend flag is set on the task itself, and the task named next is due at the same time.
    holder.SetSuspend(1);
    CTask next = MakeTask("Next", OnceAt(kStart), {Shell("touch '" + Out("next") + "'")});
    m_scheduler.AddTask(holder);
    m_scheduler.AddTask(next);
    m_scheduler.Run(0);

    ASSERT_TRUE(Eventually([&] { return m_scheduler.IsSuspended() == 1; }));
    // The 300 ms sleep gives the loop time to reach next if it were not held.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(FileExists(Out("next")));
    EXPECT_EQ(Task(2)->GetLastRuntime(), NeverDateTime());

    // Creating the gate ends the holder's program, which releases the loop so next can run.
    testsupport::WriteFile(gate, "");
    EXPECT_TRUE(Eventually([&] { return FileExists(Out("next")); }));
    EXPECT_TRUE(Eventually([&] { return m_scheduler.IsSuspended() == 0; }));
}

TEST_F(SchedulerEngine, NeverRunsOneTaskTwiceAtOnce) {
    const std::string gate = Out("gate");
    CTask task = MakeTask("Overlapping", AlwaysDue(),
                          {Shell("echo run >> '" + Out("runs") + "'; while [ ! -e '" + gate +
                                     "' ]; do sleep 0.02; done",
                                 true)});
    m_scheduler.AddTask(task);
    m_scheduler.Run(0);
    ASSERT_TRUE(Eventually([&] { return FileExists(Out("runs")); }));
    // Five more passes each find the task still running and skip it, so the runs file keeps one
    // line.
    Passes(5);
    EXPECT_EQ(ReadFile(Out("runs")), "run\n");
    EXPECT_NE(ReadFile(Out("error.log")).find("Overlapping is still running; this run is skipped"),
              std::string::npos);
    // The loop is stopped before the gate opens, so the always-due trigger cannot start a second
    // run once the first ends.
    m_scheduler.Stop(0);
    testsupport::WriteFile(gate, "");
    EXPECT_TRUE(m_scheduler.WaitForRunningTasks(20000));
}

TEST_F(SchedulerEngine, LogsARunThatOutlastsTheCompleteTimeoutWithoutWaitingForIt) {
    // Written before the loop starts. The timeout is far shorter than the program, which waits for
    // the gate.
    WriteProfileInt("System", "CompleteEventTimeout", 100);
    const std::string gate = Out("gate");
    CTask slow = MakeTask("Slow", OnceAt(kStart),
                          {Shell("while [ ! -e '" + gate + "' ]; do sleep 0.02; done", true)});
    m_scheduler.AddTask(slow);
    m_scheduler.Run(0);
    ASSERT_TRUE(Eventually([&] {
        return FileExists(Out("error.log")) &&
               ReadFile(Out("error.log")).find("Timed out waiting for task Slow to complete") !=
                   std::string::npos;
    }));
    Passes(2);  // the loop goes on meanwhile
    // The task is still running after the timeout was logged: the timeout ended only the wait, not
    // the program.
    EXPECT_EQ(Task(1)->IsRunning(), 1);
    testsupport::WriteFile(gate, "");
    EXPECT_TRUE(m_scheduler.WaitForRunningTasks(20000));
}

TEST_F(SchedulerEngine, AbortEndsTheProgramTheTaskWaitsOn) {
    // The program marks that it runs, so the abort finds it started (an abort
    // before the program starts has nothing to end).
    CTask task = MakeTask("Sleeper", OnceAt(kStart),
                          {Shell("touch '" + Out("started") + "'; sleep 60", true),
                           Shell("touch '" + Out("after") + "'")});
    m_scheduler.AddTask(task);
    m_scheduler.Run(0);
    ASSERT_TRUE(
        Eventually([&] { return Task(1)->IsRunning() == 1 && FileExists(Out("started")); }));
    // The checks right after this call do no polling, so the task must already be stopped when
    // AbortRunningTasks returns.
    m_scheduler.AbortRunningTasks();
    EXPECT_EQ(Task(1)->IsRunning(), 0);
    // 128 + 15 follows the shell convention for a program ended by signal 15, SIGTERM.
    EXPECT_EQ(Task(1)->GetLastActionResult(), 128u + 15u);
    EXPECT_EQ(Task(1)->GetLastResultAsString(), "Aborted");
    // The abort also skips the task's second action.
    EXPECT_FALSE(FileExists(Out("after")));
}

TEST_F(SchedulerEngine, SavesTheScheduleAfterRunsAndKeepsStartupUntilAFullPass) {
    const std::string path = Out("main.tdw");
    // SaveAs gives the schedule its file before the loop starts. A second scheduler reads that
    // file at the end.
    ASSERT_EQ(m_scheduler.SaveAs(path), 1);
    m_scheduler.Run(0);
    Passes(3);
    EXPECT_EQ(m_scheduler.IsStartup(), 1);  // no task yet

    CTask task = MakeTask("Saved", OnceAt(kStart + 1), {Shell("exit 4", true)});
    m_scheduler.AddTask(task);
    Passes(2);
    // Once a task is in place, two passes are enough for the startup flag to clear.
    EXPECT_EQ(m_scheduler.IsStartup(), 0);
    m_clock.Set(kStart + 1);
    ASSERT_TRUE(Eventually([&] { return Task(1)->GetLastActionResult() == 4; }));
    // The thread is stopped before the file is read, so no save is still under way.
    m_scheduler.StopThread();

    CScheduler reread;
    ASSERT_EQ(reread.Open(path), 1);
    CTask* saved = nullptr;
    ASSERT_TRUE(reread.GetTask(1, saved));
    EXPECT_EQ(saved->GetLastRuntime(), kStart + 1);
    // Both the run time and the action's own last result, 4 from "exit 4", come back from the
    // file.
    EXPECT_EQ(saved->GetActions()[0]->GetLastResult(), 4u);
}

TEST_F(SchedulerEngine, DeletingARunningTaskKeepsItUntilItsWorkerEnds) {
    const std::string gate = Out("gate");
    CTask task = MakeTask("Deleted while running", OnceAt(kStart),
                          {Shell("while [ ! -e '" + gate + "' ]; do sleep 0.02; done", true),
                           Shell("touch '" + Out("finished") + "'")});
    m_scheduler.AddTask(task);
    m_scheduler.Run(0);
    ASSERT_TRUE(Eventually([&] { return Task(1) != nullptr && Task(1)->IsRunning() == 1; }));
    // DeleteTask returns 1 and the count drops to 0 at once, while the first action still waits on
    // the gate.
    EXPECT_EQ(m_scheduler.DeleteTask(1), 1);
    EXPECT_EQ(m_scheduler.GetTaskCount(), 0);
    testsupport::WriteFile(gate, "");
    // The worker goes on to the second action even though the task has left the schedule.
    EXPECT_TRUE(Eventually([&] { return FileExists(Out("finished")); }));
    EXPECT_TRUE(m_scheduler.WaitForRunningTasks(20000));
}

// Two schedules in one process whose tasks share an ID: each run starts,
// completes and reports on its own task, so one ending never counts as the
// other's.
TEST_F(SchedulerEngine, TasksOfTwoSchedulersWithOneIdRunApart) {
    // other numbers its tasks on its own, so its only task also gets ID 1.
    CScheduler other;
    std::mutex mutex;
    std::vector<std::string> ends;
    const auto noteEnd = [&](const char* schedule) {
        return [&, schedule](HWND, CTask* task) {
            std::lock_guard<std::mutex> guard(mutex);
            ends.push_back(std::string(schedule) + ":" + std::to_string(task->GetID()) + ":" +
                           std::to_string(task->GetLastActionResult()));
        };
    };
    // Each task marks that it started, waits for its own gate file, then exits with its code: 3
    // for first, 5 for second.
    const auto gated = [&](const std::string& name, int code) {
        const std::string gate = Out(name + ".gate");
        return MakeTask(name, OnceAt(kStart),
                        {Shell("touch '" + Out(name + ".started") + "'; while [ ! -e '" + gate +
                                   "' ]; do sleep 0.02; done; exit " + std::to_string(code),
                               true)});
    };
    CTask first = gated("first", 3);
    CTask second = gated("second", 5);
    ASSERT_EQ(m_scheduler.AddTask(first), 1);
    ASSERT_EQ(other.AddTask(second), 1);
    m_scheduler.SetRunEndFunction(noteEnd("first"));
    other.SetRunEndFunction(noteEnd("second"));
    CTask* otherTask = nullptr;
    // otherTask is fetched once while the task is in other; the later checks read through this
    // pointer.
    ASSERT_TRUE(other.GetTask(1, otherTask));
    m_scheduler.Run(0);
    other.Run(0);
    ASSERT_TRUE(Eventually(
        [&] { return FileExists(Out("first.started")) && FileExists(Out("second.started")); }));

    // Only the second schedule's gate opens, so exactly one run may end.
    testsupport::WriteFile(Out("second.gate"), "");
    const auto endCount = [&] {
        std::lock_guard<std::mutex> guard(mutex);
        return ends.size();
    };
    ASSERT_TRUE(Eventually([&] { return endCount() > 0; }));
    EXPECT_EQ(otherTask->IsRunning(), 0);
    EXPECT_EQ(otherTask->GetLastActionResult(), 5u);
    EXPECT_EQ(Task(1)->IsRunning(), 1);
    // WaitForRunningTasks(0) returns false at once because m_scheduler's task 1 still runs, even
    // though a task with that ID has ended in other.
    EXPECT_FALSE(m_scheduler.WaitForRunningTasks(0));
    EXPECT_EQ(endCount(), 1u);

    testsupport::WriteFile(Out("first.gate"), "");
    EXPECT_TRUE(Eventually([&] { return endCount() == 2; }));
    EXPECT_EQ(Task(1)->GetLastActionResult(), 3u);
    EXPECT_EQ(otherTask->GetLastActionResult(), 5u);
    // Both threads are stopped before the callback is cleared and before ends is read.
    other.StopThread();
    m_scheduler.StopThread();
    m_scheduler.SetRunEndFunction(nullptr);
    std::lock_guard<std::mutex> guard(mutex);
    // The ends arrive in the order the gates were opened, each with its own exit code.
    EXPECT_EQ(ends, (std::vector<std::string>{"second:1:5", "first:1:3"}));
}

// ---------------------------------------------------------------- one task's run

struct RequestCase {
    const char* name;
    RequestingAction::Request request;
    int times;
    const char* guardedRuns;  // runs of the first action
    const char* requestRuns;  // runs of the requesting action
    // Whether the final touch action ran.
    bool lastRuns;
};

// Each case runs a task outside any scheduler and waits on that task's own worker.
class TaskRun : public ::testing::TestWithParam<RequestCase> {};

TEST_P(TaskRun, ServesRetryAndAbortRequests) {
    const RequestCase& c = GetParam();
    testsupport::IsolatedSettings settings;
    testsupport::TempDir dir;
    CTask task;
    task.SetDescription(c.name);
    // This action never requests anything. Its run count shows that a retry starts the task again
    // from its first action.
    task.AddAction(RequestingAction(dir.File("guarded"), RequestingAction::none, 0));
    task.AddAction(RequestingAction(dir.File("requesting"), c.request, c.times));
    task.AddAction(Shell("touch '" + dir.File("last") + "'", true));
    task.Run();
    ASSERT_TRUE(task.WaitForWorker(20000));
    EXPECT_EQ(ReadFile(dir.File("guarded")), c.guardedRuns);
    EXPECT_EQ(ReadFile(dir.File("requesting")), c.requestRuns);
    EXPECT_EQ(FileExists(dir.File("last")), c.lastRuns);
    // Both request flags read 0 afterwards, so a request does not stay set once it has been
    // served.
    EXPECT_EQ(task.IsRequestRetry(), 0);
    EXPECT_EQ(task.IsRequestAbort(), 0);
}

// One retry runs the first two actions twice, "RR", and the last action once. Abort stops the run
// before the last action.
INSTANTIATE_TEST_SUITE_P(
    Requests, TaskRun,
    ::testing::Values(RequestCase{"plain", RequestingAction::none, 0, "R", "R", true},
                      RequestCase{"retry_once", RequestingAction::retry, 1, "RR", "RR", true},
                      RequestCase{"retry_twice", RequestingAction::retry, 2, "RRR", "RRR", true},
                      RequestCase{"abort", RequestingAction::abort, 1, "R", "R", false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(TaskRunState, APromptedTaskDoesNotRunButStillNotesTheRun) {
    testsupport::IsolatedSettings settings;
    testsupport::TempDir dir;
    WriteProfileString("System", "ErrorLog", dir.File("error.log"));
    ManualClock clock(kStart);
    CTask task;
    task.SetDescription("Ask first");
    task.SetPrompt(1);
    // The result is preset to 77 so the check can see that a run that was not carried out leaves
    // it untouched.
    task.SetLastActionResult(77);
    task.AddAction(Shell("touch '" + dir.File("ran") + "'", true));
    task.Run();
    ASSERT_TRUE(task.WaitForWorker(20000));
    EXPECT_FALSE(FileExists(dir.File("ran")));
    EXPECT_EQ(task.GetLastActionResult(), 77u);
    // The run time is still noted, as kStart from the local clock.
    EXPECT_EQ(task.GetLastRuntime(), kStart);
    // The prompt's question appears in the error log.
    EXPECT_NE(ReadFile(dir.File("error.log")).find("Run Ask first?"), std::string::npos);
}

}  // namespace
