// The on-error action in real task runs: the task's worker steps back to the
// guarded action for retries, then aborts, goes on or runs a recovery task.
// Guarded actions are real shell commands that fail until a given run; a
// recovery task that is already running (the task itself, or a cycle of
// tasks) is not started again, so no run loops.
#include "scheduler/actions/on_error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/profile.h"
#include "scheduler/actions/run_program.h"
#include "scheduler/tasks/scheduler.h"
#include "support/isolated_settings.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadFile;

constexpr int kNever = 1000;

class OnErrorRuns : public ::testing::Test {
  protected:
    OnErrorRuns() { WriteProfileString("System", "ErrorLog", File("error.log")); }

    std::string File(const std::string& name) const { return m_settings.Dir().File(name); }

    // A command that counts its runs in `counter` and fails until run
    // `succeedAt`.
    CDosCommand Guarded(const std::string& counter, int succeedAt) const {
        const std::string path = "'" + File(counter) + "'";
        CDosCommand action;
        action.SetCommandLine("n=$(cat " + path +
                              " 2>/dev/null || echo 0); n=$((n+1)); echo $n > " + path +
                              "; [ $n -ge " + std::to_string(succeedAt) + " ]");
        action.SetSuspend(1);
        return action;
    }
    CDosCommand Touch(const std::string& name) const {
        CDosCommand action;
        action.SetCommandLine("touch '" + File(name) + "'");
        action.SetSuspend(1);
        return action;
    }
    int Add(const std::string& description, const std::vector<const CBaseAction*>& actions) {
        CTask task;
        task.SetDescription(description);
        for (const CBaseAction* action : actions) task.AddAction(*action);
        return m_schedule.AddTask(task);
    }
    CTask& Task(int id) {
        CTask* task = nullptr;
        m_schedule.GetTask(id, task);
        return *task;
    }
    // Runs the task as the loop starts it and waits for its worker.
    void RunToEnd(int id) {
        ASSERT_EQ(m_schedule.StartTask(id), CScheduler::StartOutcome::kStarted);
        ASSERT_TRUE(Task(id).WaitForWorker(120000));
    }
    int Runs(const std::string& counter) const {
        return FileExists(File(counter)) ? std::stoi(ReadFile(File(counter))) : 0;
    }
    std::string Log() const {
        return FileExists(File("error.log")) ? ReadFile(File("error.log")) : "";
    }

    testsupport::IsolatedSettings m_settings;
    CScheduler m_schedule;
};

struct RetryCase {
    const char* name;
    int retry, numRetries, failAction, succeedAt;
    int runs;
    const char* result;
    bool goesOn;  // the action after the on-error action ran
    const char* logs;
};

class OnErrorPolicy : public OnErrorRuns, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(OnErrorPolicy, RetriesThenAppliesItsPolicy) {
    const RetryCase& c = GetParam();
    const CDosCommand guarded = Guarded("count", c.succeedAt);
    COnError onError;
    onError.SetRetry(c.retry);
    onError.SetNumRetries(c.numRetries);
    onError.SetRetryFailAction(c.failAction);
    onError.SetTaskId(99);  // no such task
    const CDosCommand after = Touch("after");
    const int id = Add("Guarded", {&guarded, &onError, &after});
    RunToEnd(id);

    EXPECT_EQ(Runs("count"), c.runs);
    EXPECT_EQ(Task(id).GetActions()[1]->GetLastResultAsString(), c.result);
    EXPECT_EQ(FileExists(File("after")), c.goesOn);
    EXPECT_EQ(Task(id).IsAbort() != 0, !c.goesOn);
    EXPECT_NE(Log().find(c.logs), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnErrorPolicy,
    ::testing::Values(
        RetryCase{"guarded_succeeds", 1, 2, COnError::kAbortTask, 1, 1, "None", true, ""},
        RetryCase{"retries_spent_then_abort", 1, 2, COnError::kAbortTask, kNever, 3, "Task aborted",
                  false, "did not succeed in 2 retries"},
        RetryCase{"second_run_succeeds", 1, 2, COnError::kAbortTask, 2, 2, "Retry success", true,
                  "Retrying the failed action (1 of 2)"},
        RetryCase{"abort_at_once", 0, 2, COnError::kAbortTask, kNever, 1, "Task aborted", false,
                  "aborted after an error"},
        RetryCase{"continue", 0, 2, COnError::kContinue, kNever, 1, "Unknown error", true, ""},
        RetryCase{"retries_then_continue", 1, 1, COnError::kContinue, kNever, 2, "Unknown error",
                  true, "did not succeed in 1 retries"},
        RetryCase{"negative_retries_taken_as_none", 1, -5, COnError::kAbortTask, kNever, 1,
                  "Task aborted", false, "-5 retries taken as 0"},
        RetryCase{"absurd_retries_bounded", 1, 2000000000, COnError::kAbortTask, 3, 3,
                  "Retry success", true, "retries taken as 1000"},
        RetryCase{"recovery_task_missing", 0, 1, COnError::kRunTask, kNever, 1,
                  "This task aborted. Ran recovery task", false,
                  "The recovery task 99 is not in the schedule"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnErrorRuns, AFailedTaskRunsItsRecoveryTaskAndWaitsForIt) {
    const CDosCommand recovered = Touch("recovered");
    const int recovery = Add("Recovery", {&recovered});
    const CDosCommand guarded = Guarded("count", kNever);
    COnError onError;
    onError.SetRetryFailAction(COnError::kRunTask);
    onError.SetTaskId(recovery);
    const int id = Add("Nightly", {&guarded, &onError});
    EXPECT_EQ(Task(id).GetActions()[1]->GetDescription(), "On error run the task Recovery");
    RunToEnd(id);

    EXPECT_TRUE(FileExists(File("recovered")));  // it ended before this task did
    EXPECT_FALSE(m_schedule.IsTaskRunning(recovery));
    EXPECT_EQ(Task(id).GetActions()[1]->GetLastResultAsString(),
              "This task aborted. Ran recovery task");
    EXPECT_TRUE(Task(id).IsAbort());
}

// A task that names itself, and two tasks that name each other: each
// guarded action runs once, and every run ends.
TEST_F(OnErrorRuns, RecoveryNeverLoops) {
    const CDosCommand guardedA = Guarded("countA", kNever);
    const CDosCommand guardedB = Guarded("countB", kNever);
    const CDosCommand guardedSelf = Guarded("countSelf", kNever);
    COnError onError;
    onError.SetRetryFailAction(COnError::kRunTask);
    const int a = Add("A", {&guardedA, &onError});
    const int b = Add("B", {&guardedB, &onError});
    const int self = Add("Self", {&guardedSelf, &onError});
    for (const auto& [task, recovery] : {std::pair{a, b}, std::pair{b, a}, std::pair{self, self}})
        static_cast<COnError&>(*Task(task).GetActions()[1]).SetTaskId(recovery);

    RunToEnd(self);
    EXPECT_EQ(Runs("countSelf"), 1);
    RunToEnd(a);
    ASSERT_TRUE(Task(b).WaitForWorker(120000));
    EXPECT_EQ(Runs("countA"), 1);
    EXPECT_EQ(Runs("countB"), 1);
    EXPECT_NE(Log().find("The recovery task " + std::to_string(self) +
                         " is running already; it is not started again"),
              std::string::npos)
        << Log();
    EXPECT_NE(Log().find("The recovery task " + std::to_string(a) + " is running already"),
              std::string::npos)
        << Log();
}

// An on-error action first in its task has nothing to retry: its request
// is dropped and never turns a later action back.
TEST_F(OnErrorRuns, ARetryWithNothingBeforeItTurnsNoLaterActionBack) {
    COnError onError;
    onError.SetRetry(1);
    onError.SetNumRetries(2);
    onError.SetRetryFailAction(COnError::kContinue);
    CDosCommand after;
    after.SetCommandLine("echo ran >> '" + File("after") + "'");
    after.SetSuspend(1);
    const int id = Add("On error first", {&onError, &after});
    Task(id).SetLastActionResult(5);  // what an earlier run left
    RunToEnd(id);
    EXPECT_EQ(ReadFile(File("after")), "ran\n");
}

}  // namespace
