// The window-operation and window-wait actions on real probe windows under
// the test X server with openbox: what the window manager reports after
// each operation, and waits that end when a window comes or goes.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>

#include "common/profile.h"
#include "harness/x11_test_display.h"
#include "platform/display.h"
#include "platform/window_control.h"
#include "scheduler/actions/delay.h"
#include "scheduler/actions/window_operation.h"
#include "support/isolated_settings.h"

namespace {

using testsupport::ProbeWindow;

// Each test gets its own settings hive and points its error log into that hive's directory, so
// Log() reads only what this test's operations reported.
class WindowActions : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::UseTestDisplay());
        // Failed operations write to the log named by the System/ErrorLog profile entry, which the
        // error-message checks below rely on.
        WriteProfileString("System", "ErrorLog", m_settings.Dir().File("error.log"));
    }
    static HWND Open(ProbeWindow& probe, const std::string& title) {
        // Waiting for the probe's "ready" line before looking up its title keeps the lookup from
        // running ahead of the window's creation.
        EXPECT_TRUE(probe.WaitForLine("ready"));
        return testsupport::WaitForWindow(title).id;
    }
    // A fresh operation per call means no title, type or wildcard flag carries over from an
    // earlier run; the result is the string form of the last result, such as "Success" or "Error".
    static std::string Run(int type, const std::string& title, bool wildcards = false) {
        CWindowOperation operation;
        operation.SetActionType(type);
        operation.SetWindowTitle(title);
        operation.SetAllowWildcards(wildcards ? 1 : 0);
        operation.Run();
        return operation.GetLastResultAsString();
    }
    std::string Log() const {
        const std::string path = m_settings.Dir().File("error.log");
        // An empty string when nothing has been logged yet, so the find() checks fail instead of
        // throwing.
        return testsupport::FileExists(path) ? testsupport::ReadFile(path) : "";
    }

    testsupport::IsolatedSettings m_settings;
};

TEST_F(WindowActions, EachOperationLeavesTheWindowAsItSays) {
    // The second window stays open throughout, and the check at the end shows that the operations
    // reached only the window whose title matched.
    ProbeWindow probe("Probe Ops Window"), other("Probe Other Window");
    const HWND window = Open(probe, "Probe Ops Window");
    Open(other, "Probe Other Window");
    // Each step starts from the state the previous one left: Activate must undo Minimize, Restore
    // must undo Maximize, and Close comes last because nothing can follow it.
    struct Step {
        int type;
        const char* title;
        bool wildcards;
        std::function<bool()> holds;
    };
    // The patterns "Probe Ops*" and "*Ops Window" each match "Probe Ops Window" but not "Probe
    // Other Window", so wildcard matching must not pick the other probe.
    const Step steps[] = {
        {CWindowOperation::kMinimize, "Probe Ops Window", false,
         [&] { return platform::IsWindowMinimized(window); }},
        {CWindowOperation::kActivate, "Probe Ops*", true,
         [&] {
             return platform::ActiveWindow() == window && !platform::IsWindowMinimized(window);
         }},
        {CWindowOperation::kMaximize, "*Ops Window", true,
         [&] { return platform::IsWindowMaximized(window); }},
        {CWindowOperation::kRestore, "Probe Ops Window", false,
         [&] { return !platform::IsWindowMaximized(window); }},
        {CWindowOperation::kHide, "Probe Ops Window", false,
         [&] { return testsupport::WaitForWindow("Probe Ops Window", false).id == window; }},
        // A hidden window is still found by its title, and shown again.
        {CWindowOperation::kUnhide, "Probe Ops Window", false,
         [&] { return testsupport::WaitForWindow("Probe Ops Window", true).id == window; }},
        {CWindowOperation::kClose, "Probe Ops Window", false,
         [&] { return !platform::WindowExists(window); }},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Run(step.type, step.title, step.wildcards), "Success") << step.type;
        // The window manager applies a change after the operation returns, so the condition is
        // polled rather than checked once; streaming the type names the failing step.
        EXPECT_TRUE(testsupport::WaitUntil(step.holds)) << step.type;
    }
    EXPECT_TRUE(platform::WindowExists(testsupport::WaitForWindow("Probe Other Window").id));
}

TEST_F(WindowActions, AMissingWindowOrOperationIsAnError) {
    EXPECT_EQ(Run(CWindowOperation::kMinimize, "Probe Nobody Has This"), "Error");
    EXPECT_EQ(Run(CWindowOperation::kMinimize, "Probe*Nobody*", true), "Error");
    // 42 is not one of the operation types, so the operation must fail on the type alone.
    EXPECT_EQ(Run(42, "Probe Nobody Has This"), "Error");
    // Only the missing-title and unknown-type messages are checked; the pattern case must only
    // return "Error".
    EXPECT_NE(Log().find("Error during window operation: no window \"Probe Nobody Has This\""),
              std::string::npos)
        << Log();
    EXPECT_NE(Log().find("Error during window operation: no window operation 42"),
              std::string::npos)
        << Log();
}

// A wait for a window to go ends when the window is closed meanwhile; a wait
// for one to appear ends at once when it is there.
TEST_F(WindowActions, WaitsEndWhenTheWindowComesOrGoes) {
    ProbeWindow probe("Probe Wait Window");
    Open(probe, "Probe Wait Window");
    CDelay appear(CDelay::kWindow);
    appear.SetWindowTitle("Probe Wait*");
    appear.SetAllowWildcards(1);
    // The timeout bounds the wait if the window is never seen; here it is already open, so the
    // wait should return at once.
    appear.SetTimeOut(120);
    appear.Run();
    EXPECT_EQ(appear.GetLastResultAsString(), "Success");

    CDelay gone(CDelay::kWindow);
    gone.SetWindowTitle("Probe Wait Window");
    gone.SetAppear(0);
    gone.SetTimeOut(120);
    // The disappearance wait blocks in Run(), so it runs on another thread while this thread
    // closes the window; get() joins that thread and yields its result.
    auto waiting = std::async(std::launch::async, [&] {
        gone.Run();
        return gone.GetLastResultAsString();
    });
    EXPECT_EQ(Run(CWindowOperation::kClose, "Probe Wait Window"), "Success");
    EXPECT_EQ(waiting.get(), "Success");
}

}  // namespace
