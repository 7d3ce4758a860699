// The application trigger on real probe windows under the test X server:
// which windows its name finds, the edge rule across a window's life, a
// window renamed by another program, a program that stops answering (asked
// beside the scheduler's loop, not on it), and its stored record.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/profile.h"
#include "common/window_lookup.h"
#include "harness/x11_test_display.h"
#include "platform/window_watch.h"
#include "scheduler/actions/run_program.h"
#include "scheduler/archive/archive.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/triggers/application_trigger.h"
#include "scheduler/triggers/clock.h"
#include "scheduler/triggers/schedule_triggers.h"
#include "support/isolated_settings.h"
#include "support/temp_dir.h"
#include "test_clocks.h"

namespace {

using testsupport::ProbeWindow;

// Visits the trigger as the scheduler's loop does until `done` says so;
// true when one of the visits fired.
bool VisitUntil(CApplicationTrigger& trigger, const std::function<bool()>& done) {
    bool fired = false;
    // IsTriggered comes first in the expression so every poll visits the trigger even after it has
    // fired; OR-ing the flag keeps an earlier fire. If the wait times out, the expectation fails
    // but the flag is still returned.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        fired = trigger.IsTriggered() || fired;
        return done();
    }));
    return fired;
}

class ApplicationTriggerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::UseTestDisplay());
        // The error log goes to the isolated settings directory so runs do not share it.
        WriteProfileString("System", "ErrorLog", m_settings.Dir().File("error.log"));
    }
    // Returns only after the probe reports ready and its window is listed, so a check that follows
    // already sees it.
    static std::unique_ptr<ProbeWindow> Open(const std::string& title) {
        auto probe = std::make_unique<ProbeWindow>(title);
        EXPECT_TRUE(probe->WaitForLine("ready"));
        testsupport::WaitForWindow(title);
        return probe;
    }
    // Ends the probe, then waits until its title can no longer be found, so the next check sees
    // the window as absent.
    static void Close(std::unique_ptr<ProbeWindow>& probe, const std::string& title) {
        probe.reset();
        EXPECT_TRUE(
            testsupport::WaitUntil([&] { return FindWindowByExactTitle(title) == kNoWindow; }));
    }
    static CApplicationTrigger Make(const std::string& name, std::int32_t operation,
                                    bool wildcards = false) {
        CApplicationTrigger trigger;
        trigger.SetApplicationName(name);
        trigger.SetOperation(operation);
        trigger.SetAllowWildcards(wildcards ? 1 : 0);
        return trigger;
    }

    testsupport::IsolatedSettings m_settings;
};

TEST_F(ApplicationTriggerTest, TheNameFindsTheWindowExactlyOrAsAPattern) {
    auto probe = Open("Probe Trigger Window");
    struct Case {
        const char* name;
        bool wildcards;
        std::int32_t operation;
        bool holds;
    };
    const Case cases[] = {
        {"Probe Trigger Window", false, CApplicationTrigger::opRunning, true},
        {"Probe Trigger Window", false, CApplicationTrigger::opNotRunning, false},
        {"Probe Trigger Window", true, CApplicationTrigger::opRunning, true},
        {"^Probe Trigger", true, CApplicationTrigger::opRunning, true},
        {"^Probe Trigger", true, CApplicationTrigger::opNotRunning, false},
        // Without wildcards a pattern is only a title, and finds nothing.
        {"^Probe Trigger", false, CApplicationTrigger::opRunning, false},
        {"^Probe Trigger", false, CApplicationTrigger::opNotRunning, true},
        {"Probe Trigger", false, CApplicationTrigger::opRunning, false},
        {"^Nothing Like It", true, CApplicationTrigger::opNotRunning, true},
        {"Probe Trigger Window", false, CApplicationTrigger::opResponding, true},
        {"Probe Trigger Window", false, CApplicationTrigger::opNotResponding, false},
        {"No Such Window", false, CApplicationTrigger::opResponding, false},
        {"No Such Window", false, CApplicationTrigger::opNotResponding, false},
        // An empty name never holds, not even for "not running".
        {"", false, CApplicationTrigger::opNotRunning, false},
        {"", true, CApplicationTrigger::opRunning, false},
        {"Probe Trigger Window", false, 7, false},
    };
    // Condition reports the current state without the edge rule, so the checks within one case do
    // not affect each other.
    for (const Case& c : cases) {
        const CApplicationTrigger trigger = Make(c.name, c.operation, c.wildcards);
        EXPECT_EQ(trigger.Condition(), c.holds)
            << '"' << c.name << "\" wildcards " << c.wildcards << " operation " << c.operation;
    }
}

TEST_F(ApplicationTriggerTest, NotRunningFiresWhenAbsentAndAgainAfterTheWindowCameAndWent) {
    const std::string title = "Probe Coming And Going";
    CApplicationTrigger trigger = Make(title, CApplicationTrigger::opNotRunning);
    // With no earlier state, a condition that holds at the first check fires. After that, a fire
    // needs the condition to turn false and then true again.
    EXPECT_TRUE(trigger.CheckTrigger()) << "absent at the first check";
    EXPECT_FALSE(trigger.CheckTrigger()) << "still absent";
    auto probe = Open(title);
    EXPECT_FALSE(trigger.CheckTrigger()) << "present";
    Close(probe, title);
    EXPECT_TRUE(trigger.CheckTrigger()) << "gone again";
    EXPECT_FALSE(trigger.CheckTrigger()) << "still gone";
}

TEST_F(ApplicationTriggerTest, RunningFiresOncePerAppearance) {
    const std::string title = "Probe Appearing";
    CApplicationTrigger trigger = Make(title, CApplicationTrigger::opRunning);
    EXPECT_FALSE(trigger.CheckTrigger());
    auto probe = Open(title);
    EXPECT_TRUE(trigger.CheckTrigger());
    EXPECT_FALSE(trigger.CheckTrigger());
    // Reset forgets the last state, so a condition that still holds fires again.
    trigger.Reset();
    EXPECT_TRUE(trigger.CheckTrigger()) << "a reset trigger fires on a condition that holds";
    Close(probe, title);
    EXPECT_FALSE(trigger.CheckTrigger());
    probe = Open(title);
    EXPECT_TRUE(trigger.CheckTrigger());
}

TEST_F(ApplicationTriggerTest, AStoppedProgramIsNotRespondingUntilItGoesOn) {
    const std::string title = "Probe Going Quiet";
    auto probe = Open(title);
    CApplicationTrigger silent = Make(title, CApplicationTrigger::opNotResponding);
    CApplicationTrigger answering = Make(title, CApplicationTrigger::opResponding);
    EXPECT_FALSE(silent.CheckTrigger());
    EXPECT_TRUE(answering.CheckTrigger());
    // Stopping the probe keeps it from answering. The results are stored and the probe is
    // continued before they are checked, so a failed assertion cannot leave it stopped.
    ASSERT_EQ(kill(probe->Pid(), SIGSTOP), 0);
    const bool silentFired = silent.CheckTrigger();
    const bool answeringFired = answering.CheckTrigger();
    ASSERT_EQ(kill(probe->Pid(), SIGCONT), 0);
    EXPECT_TRUE(silentFired);
    EXPECT_FALSE(answeringFired);
    EXPECT_FALSE(silent.CheckTrigger());
    EXPECT_TRUE(answering.CheckTrigger()) << "answers again after it went on";
}

// Another program renames a window: a trigger on the new title fires at its
// next check from the change alone, and the old title is gone.
TEST_F(ApplicationTriggerTest, ARenamedWindowIsSeenUnderItsNewTitle) {
    auto probe = Open("Probe Before Rename");
    const HWND window = FindWindowByExactTitle("Probe Before Rename");
    CApplicationTrigger renamed = Make("Probe After Rename", CApplicationTrigger::opRunning);
    CApplicationTrigger pattern = Make("^Probe After Re", CApplicationTrigger::opRunning, true);
    CApplicationTrigger old = Make("Probe Before Rename", CApplicationTrigger::opNotRunning);
    EXPECT_FALSE(renamed.CheckTrigger());
    EXPECT_FALSE(pattern.CheckTrigger());
    EXPECT_FALSE(old.CheckTrigger());
    ASSERT_TRUE(testsupport::RetitleWindow(window, "Probe After Rename"));
    SteppingClock clock;
    // WaitUntil polls IsTriggered until the new title's check fires; the visit after that must not
    // fire again.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return renamed.IsTriggered(); }))
        << "the new title was never seen";
    EXPECT_FALSE(renamed.IsTriggered()) << "fires once";
    EXPECT_TRUE(pattern.CheckTrigger());
    EXPECT_TRUE(old.CheckTrigger());
    // The rename kept the same window rather than making a new one.
    EXPECT_EQ(FindWindowByExactTitle("Probe After Rename"), window) << "the same window";
}

// Keeps a probe stopped for the scope, and lets it go on however the test
// ends.
class Stopped {
  public:
    // m_stopped is true only when the stop succeeded, so the destructor continues only a process
    // it stopped. Copying is deleted so the continue is sent once.
    explicit Stopped(pid_t pid) : m_pid(pid), m_stopped(kill(pid, SIGSTOP) == 0) {}
    ~Stopped() {
        if (m_stopped) kill(m_pid, SIGCONT);
    }
    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;
    bool Ok() const { return m_stopped; }

  private:
    pid_t m_pid;
    bool m_stopped;
};

// The loop's visit only starts the ping and later collects its answer.
TEST_F(ApplicationTriggerTest, AVisitDoesNotWaitForAStoppedProgram) {
    const std::string title = "Probe Asked Beside The Loop";
    auto probe = Open(title);
    SteppingClock clock;
    CApplicationTrigger silent = Make(title, CApplicationTrigger::opNotResponding);
    // An answer has been collected once no ping is still pending.
    auto answered = [&] { return !silent.IsCheckRunning(); };
    EXPECT_FALSE(VisitUntil(silent, answered)) << "it answers";
    {
        const Stopped stopped(probe->Pid());
        ASSERT_TRUE(stopped.Ok());
        // Right after the stop, the visit must not fire yet; it only starts a ping and returns
        // while that ping is still pending.
        EXPECT_FALSE(silent.IsTriggered());
        EXPECT_TRUE(silent.IsCheckRunning()) << "the visit waited for the answer";
        // A visit fires once the ping has gone unanswered past its limit.
        EXPECT_TRUE(VisitUntil(silent, answered)) << "no answer within the limit";
        EXPECT_FALSE(VisitUntil(silent, answered)) << "fires once while it stays stopped";
    }
    // The scope has ended and the probe has been continued, so the pings are answered again.
    EXPECT_FALSE(VisitUntil(silent, answered)) << "answers again";
}

// The pass wait is in milliseconds, allowing two minutes.
constexpr int kPassWaitMs = 120000;

// Makes a task with the given description and trigger whose only action is one shell command.
CTask NoteTask(const std::string& description, const CBaseTrigger& trigger,
               const std::string& command) {
    CDosCommand note;
    note.SetCommandLine(command);
    CTask task;
    task.SetDescription(description);
    task.SetTrigger(&trigger);
    task.AddAction(note);
    return task;
}

// In the scheduler's loop, a timed task falls due and runs while another
// task's window has stopped answering and is still being asked; the hung
// window is noticed all the same.
TEST_F(ApplicationTriggerTest, AHungWindowDoesNotHoldUpAnotherTasksTimedTrigger) {
    const std::string title = "Probe Hanging Beside The Loop";
    auto probe = Open(title);
    testsupport::TempDir dir;
    const std::string silentFile = dir.File("silent.txt");
    const std::string ranFile = dir.File("ran.txt");
    // A manual clock fixes the time, so the once-trigger falls due only when the test moves the
    // clock.
    const COleDateTime start(2026, 12, 12, 8, 0, 0);
    ManualClock clock(start);
    CScheduler scheduler;
    const CApplicationTrigger silent = Make(title, CApplicationTrigger::opNotResponding);
    CTask silentTask =
        NoteTask("When the probe hangs", silent, "echo silent > '" + silentFile + "'");
    scheduler.AddTask(silentTask);
    COnce once;
    once.SetNextScheduledTime(start + 60);
    CTask timedTask = NoteTask(
        "At a time", once,
        "if test -e '" + silentFile + "'; then echo late; else echo early; fi > '" + ranFile + "'");
    scheduler.AddTask(timedTask);

    // The probe is stopped before the scheduler starts, so the very first ping of the application
    // trigger goes unanswered.
    const Stopped stopped(probe->Pid());
    ASSERT_TRUE(stopped.Ok());
    ASSERT_EQ(scheduler.Run(0), 1);
    // A loop held by the ping would end its first pass only once the ping
    // gave up, with the hung window's task started.
    ASSERT_TRUE(scheduler.WaitForPasses(3, kPassWaitMs));
    // The clock moves to the due time only after three passes, which proves the loop keeps going
    // while the ping is pending.
    clock.Set(start + 60);
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return testsupport::FileExists(ranFile) && !testsupport::ReadFile(ranFile).empty();
    }));
    // "early" shows that the timed task ran before the hung window's task had written its note.
    EXPECT_EQ(testsupport::ReadFile(ranFile), "early\n");
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::FileExists(silentFile); }))
        << "the hung window was never noticed";
    // Locals are destroyed in reverse order, so the probe is continued before the scheduler and
    // the tasks go away.
    scheduler.Stop(0);
}

TEST(ApplicationTriggerLayout, RoundTripsAndReadsTheRecordWithoutWildcards) {
    CApplicationTrigger trigger;
    trigger.SetApplicationName("Untitled - Editor");
    trigger.SetOperation(CApplicationTrigger::opNotResponding);
    trigger.SetAllowWildcards(1);
    const std::string bytes = WriteArchiveObject(trigger);
    std::string error;
    std::unique_ptr<CObject> read =
        ReadArchiveObject(bytes, CBaseTrigger::classCBaseTrigger, error);
    ASSERT_NE(read, nullptr) << error;
    const auto& back = static_cast<const CApplicationTrigger&>(*read);
    EXPECT_EQ(back.GetApplicationName(), "Untitled - Editor");
    EXPECT_EQ(back.GetOperation(), CApplicationTrigger::opNotResponding);
    EXPECT_EQ(back.IsAllowWildcards(), 1);
    EXPECT_EQ(back.GetFrequencyAsString(), "Application");
    EXPECT_EQ(back.GetNextRunTimeAsString(), "Application not responding");
    // The check interval is a span of 30 seconds.
    EXPECT_EQ(back.GetCheckInterval(), COleDateTimeSpan(0, 0, 0, 30));

    // The older record: schema 1 in the class record, no AllowWildcards at
    // the end.
    const std::string name = "CApplicationTrigger";
    const std::size_t record = bytes.find(name);
    ASSERT_NE(record, std::string::npos);
    // Dropping the last four bytes removes the 32-bit AllowWildcards value, and the schema's low
    // byte, four bytes before the class name, is set to 1.
    std::string older = bytes.substr(0, bytes.size() - 4);
    older[record - 4] = '\x01';
    read = ReadArchiveObject(older, CBaseTrigger::classCBaseTrigger, error);
    ASSERT_NE(read, nullptr) << error;
    const auto& old = static_cast<const CApplicationTrigger&>(*read);
    EXPECT_EQ(old.GetApplicationName(), "Untitled - Editor");
    EXPECT_EQ(old.GetOperation(), CApplicationTrigger::opNotResponding);
    EXPECT_EQ(old.IsAllowWildcards(), 0);
}

}  // namespace
