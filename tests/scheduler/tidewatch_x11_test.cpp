// tidewatch on the test X server: a task of window actions that waits for a
// probe window, activates it and types into it, while another window held
// the focus; and a task triggered by a window that closed.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>

#include "harness/x11_test_display.h"
#include "platform/display.h"
#include "scheduler/actions/delay.h"
#include "scheduler/actions/send_keys_action.h"
#include "scheduler/actions/window_operation.h"
#include "scheduler/triggers/application_trigger.h"
#include "tidewatch_fixture.h"

namespace tidewatchtest {
namespace {

using testsupport::ReadFile;

// A limit for the wait for the window, which ends as soon as it is found.
constexpr int kWindowWaitSeconds = 120;
constexpr int kRunLimitSeconds = 2 * kWindowWaitSeconds;

TEST_F(Tidewatch, WaitsForAWindowActivatesItAndTypesIntoIt) {
    ASSERT_TRUE(testsupport::UseTestDisplay());
    // The window manager focuses a new window: the target comes first, and
    // the other one takes the focus from it.
    const testsupport::ProbeWindow target("Probe Tidewatch Target");
    ASSERT_TRUE(target.WaitForLine("ready"));
    const HWND targetWindow = testsupport::WaitForWindow("Probe Tidewatch Target").id;
    const testsupport::FocusedProbe other("Probe Tidewatch Other");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return platform::ActiveWindow() == other.Window(); }));
    CDelay wait(CDelay::kWindow);
    wait.SetWindowTitle("Probe Tidewatch Tar*");
    wait.SetAllowWildcards(1);
    wait.SetAppear(1);
    wait.SetTimeOut(kWindowWaitSeconds);
    CWindowOperation activate;
    activate.SetActionType(CWindowOperation::kActivate);
    activate.SetWindowTitle("Probe Tidewatch Target");
    CSendKeys keys;
    keys.SetKeysToSend("tide+watch");
    const int id = AddManualTask("Type into the target", {&wait, &activate, &keys});
    const std::string path = m_dir.File("main.tdw");
    Save(path);

    const std::string output = m_dir.File("output.txt");
    const pid_t tidewatch = StartTidewatch({path, "/run:" + std::to_string(id)}, output);
    EXPECT_EQ(WaitExit(tidewatch, nullptr, kRunLimitSeconds), 0) << ReadFile(output);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return target.Text() == "tideWatch"; }))
        << target.Text() << "\n"
        << ReadFile(output);
    EXPECT_EQ(platform::ActiveWindow(), targetWindow);
    EXPECT_EQ(other.Probe().Text(), "");
}

// A window opened and closed by another program, seen by the daemon's
// application trigger: the task runs when the window has gone, and not
// again while it stays away.
TEST_F(Tidewatch, RunsATaskWhenAWindowHasClosed) {
    ASSERT_TRUE(testsupport::UseTestDisplay());
    const std::string title = "Probe Tidewatch Closing";
    auto probe = std::make_unique<testsupport::ProbeWindow>(title);
    ASSERT_TRUE(probe->WaitForLine("ready"));
    testsupport::WaitForWindow(title);
    CApplicationTrigger gone;
    gone.SetApplicationName(title);
    gone.SetOperation(CApplicationTrigger::opNotRunning);
    gone.SetCheckInterval(COleDateTimeSpan(0, 0, 0, 1));
    const std::string runs = m_dir.File("runs");
    AddTask("When the probe is gone", gone, {Shell("echo gone >> '" + runs + "'")});
    const std::string ticks = AddTickingTask();
    const std::string path = m_dir.File("main.tdw");
    Save(path);
    const std::string output = m_dir.File("daemon.txt");
    const pid_t daemon = StartTidewatch({path}, output);

    // Checks come and go while the window is there; the run comes once it
    // has gone.
    EXPECT_TRUE(Eventually([&] { return CountOf(ReadFile(ticks), "tick") >= 3; }))
        << ReadFile(output);
    EXPECT_EQ(ReadFile(runs), "");
    probe.reset();
    EXPECT_TRUE(Eventually([&] { return CountOf(ReadFile(runs), "gone") == 1; }))
        << ReadFile(output);
    const int ticksThen = CountOf(ReadFile(ticks), "tick");
    EXPECT_TRUE(Eventually([&] { return CountOf(ReadFile(ticks), "tick") >= ticksThen + 3; }))
        << ReadFile(output);
    EXPECT_EQ(CountOf(ReadFile(runs), "gone"), 1) << ReadFile(output);
    ::kill(daemon, SIGTERM);
    EXPECT_EQ(WaitExit(daemon), 0) << ReadFile(output);
}

}  // namespace
}  // namespace tidewatchtest
