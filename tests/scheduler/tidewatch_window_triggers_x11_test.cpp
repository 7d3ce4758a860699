// tidewatch's window triggers on the test X server: a window renamed by
// another program to a watched title runs its task once, and a program
// that stops answering runs its task while the daemon's other tasks go on.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>

#include "harness/x11_test_display.h"
#include "scheduler/triggers/application_trigger.h"
#include "tidewatch_fixture.h"

namespace tidewatchtest {
namespace {

using testsupport::ReadFile;

// Matches the given title with the given operation and is checked once a second, so each
// Eventually below sees a change within about one poll.
CApplicationTrigger CheckedEverySecond(const std::string& title, std::int32_t operation) {
    CApplicationTrigger trigger;
    trigger.SetApplicationName(title);
    trigger.SetOperation(operation);
    trigger.SetCheckInterval(COleDateTimeSpan(0, 0, 0, 1));
    return trigger;
}

// Keeps a program stopped for the scope, and lets it go on however the
// test ends.
class Stopped {
  public:
    // m_stopped records whether SIGSTOP reached the process, and the destructor sends SIGCONT only
    // in that case; the destructor also runs when an ASSERT returns early, so the probe is not
    // left stopped for its own teardown.
    explicit Stopped(pid_t pid) : m_pid(pid), m_stopped(::kill(pid, SIGSTOP) == 0) {}
    ~Stopped() {
        if (m_stopped) ::kill(m_pid, SIGCONT);
    }
    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;
    bool Ok() const { return m_stopped; }

  private:
    pid_t m_pid;
    bool m_stopped;
};

TEST_F(Tidewatch, RunsWindowTasksOnARenameAndOnAProgramThatStoppedAnswering) {
    ASSERT_TRUE(testsupport::UseTestDisplay());
    const testsupport::ProbeWindow renamed("Probe Tidewatch Before");
    const testsupport::ProbeWindow hung("Probe Tidewatch Hung");
    ASSERT_TRUE(renamed.WaitForLine("ready"));
    ASSERT_TRUE(hung.WaitForLine("ready"));
    // Only the first window's id is kept, for the retitle; the hung window is awaited so that it
    // exists before the daemon's first check.
    const HWND window = testsupport::WaitForWindow("Probe Tidewatch Before").id;
    testsupport::WaitForWindow("Probe Tidewatch Hung");
    const std::string renames = m_dir.File("renames");
    const std::string silences = m_dir.File("silences");
    AddTask("When renamed",
            CheckedEverySecond("Probe Tidewatch After", CApplicationTrigger::opRunning),
            {Shell("echo renamed >> '" + renames + "'")});
    AddTask("When hung",
            CheckedEverySecond("Probe Tidewatch Hung", CApplicationTrigger::opNotResponding),
            {Shell("echo silent >> '" + silences + "'")});
    // The ticking task's count shows that the daemon keeps running its other tasks while it checks
    // the stopped program.
    const std::string ticks = AddTickingTask();
    const std::string path = m_dir.File("main.tdw");
    Save(path);
    const std::string output = m_dir.File("daemon.txt");
    const pid_t daemon = StartTidewatch({path}, output);
    auto ticked = [&] { return CountOf(ReadFile(ticks), "tick"); };

    // Three ticks before the rename mean several polls passed while the title was still "Before",
    // so the empty file shows the running trigger did not match early.
    EXPECT_TRUE(Eventually([&] { return ticked() >= 3; })) << ReadFile(output);
    EXPECT_EQ(ReadFile(renames), "");
    ASSERT_TRUE(testsupport::RetitleWindow(window, "Probe Tidewatch After"));
    EXPECT_TRUE(Eventually([&] { return CountOf(ReadFile(renames), "renamed") == 1; }))
        << ReadFile(output);
    {
        // The probe stays stopped only inside this block. Three more ticks after its task has run
        // show that other tasks kept going, and they give the hung trigger time to fire a second
        // time, which the counts below rule out.
        const Stopped stopped(hung.Pid());
        ASSERT_TRUE(stopped.Ok());
        EXPECT_TRUE(Eventually([&] { return CountOf(ReadFile(silences), "silent") == 1; }))
            << ReadFile(output);
        const int ticksThen = ticked();
        EXPECT_TRUE(Eventually([&] { return ticked() >= ticksThen + 3; })) << ReadFile(output);
    }
    EXPECT_EQ(CountOf(ReadFile(renames), "renamed"), 1) << "once while the title stays";
    EXPECT_EQ(CountOf(ReadFile(silences), "silent"), 1) << "once while it stays stopped";
    ::kill(daemon, SIGTERM);
    EXPECT_EQ(WaitExit(daemon), 0) << ReadFile(output);
}

}  // namespace
}  // namespace tidewatchtest
