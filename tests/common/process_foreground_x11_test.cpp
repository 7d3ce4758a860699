// Bringing a process's window to the front by its process id, on the test X
// server with openbox.
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/process_mgr.h"
#include "harness/x11_test_display.h"
#include "platform/display.h"
#include "platform/window_control.h"

TEST(SwitchProcessIntoForeground, ActivatesAndRestoresTheProcesssWindow) {
    ASSERT_TRUE(testsupport::UseTestDisplay());
    testsupport::ProbeWindow target("Probe Foreground Target"), other("Probe Foreground Other");
    ASSERT_TRUE(target.WaitForLine("ready"));
    ASSERT_TRUE(other.WaitForLine("ready"));
    const HWND window = testsupport::WaitForWindow("Probe Foreground Target").id;
    const HWND otherWindow = testsupport::WaitForWindow("Probe Foreground Other").id;
    ASSERT_TRUE(platform::ShowWindow(window, platform::ShowCommand::Minimize));
    ASSERT_TRUE(platform::ActivateWindow(otherWindow));

    CProcessMgr processes;
    EXPECT_EQ(processes.SwitchProcessIntoForeground(static_cast<unsigned long>(target.Pid())), 1);
    EXPECT_FALSE(platform::IsWindowMinimized(window));
    EXPECT_EQ(platform::ActiveWindow(), window);

    // A process without windows (this test) and no process at all.
    EXPECT_EQ(processes.SwitchProcessIntoForeground(static_cast<unsigned long>(getpid())), 0);
    EXPECT_EQ(processes.SwitchProcessIntoForeground(0ul), 0);
}
