// The real `ov` program running one-line macros against X: the last pointer
// events of a run reach the window before the program exits, and a server
// that does not answer neither hangs a run nor keeps SIGTERM from ending it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/window_lookup.h"
#include "harness/hung_x_server.h"
#include "harness/x11_test_display.h"
#include "platform/pointer.h"
#include "platform/window_control.h"
#include "support/child_process.h"
#include "support/isolated_settings.h"

namespace {

using testsupport::ProbeWindow;

class OvOnX11 : public ::testing::Test {
  protected:
    // Starts `ov macro /r` in the test directory.
    pid_t Start(const std::string& macroText) {
        const std::string macro = m_settings.Dir().File("run.ov");
        testsupport::WriteFile(macro, macroText);
        const std::string dir = m_settings.Dir().Path();
        return testsupport::ForkChild([macro, dir] {
            if (::chdir(dir.c_str()) != 0) return 126;
            ::execl(OV_PROGRAM, OV_PROGRAM, macro.c_str(), "/r", static_cast<char*>(nullptr));
            return 127;
        });
    }

    std::optional<int> Run(const std::string& macroText) {
        return testsupport::WaitChildWithin(Start(macroText));
    }

    testsupport::IsolatedSettings m_settings;
};

long Count(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

TEST_F(OvOnX11, EveryClickOfAMacrosLastLineArrives) {
    constexpr int kRuns = 20;
    ASSERT_TRUE(testsupport::UseTestDisplay());
    ProbeWindow probe("Probe last clicks");
    ASSERT_TRUE(probe.WaitForLine("ready"));
    const HWND window = testsupport::WaitForWindow("Probe last clicks").id;
    const std::optional<RECT> rect = platform::GetWindowRect(window);
    ASSERT_TRUE(rect.has_value());
    const std::string x = std::to_string((rect->left + rect->right) / 2);
    const std::string y = std::to_string((rect->top + rect->bottom) / 2);
    ASSERT_TRUE(
        platform::MovePointer((rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2));

    struct Case {
        std::string line;
        std::string button;
    } cases[] = {
        {"MouseRightButton(Click," + x + "," + y + ")\r\n", "button 3 "},
        {"MouseLeftButton(Click)\r\n", "button 1 "},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < kRuns; ++i) ASSERT_EQ(Run(c.line), 0) << c.line;
        // Each run has ended; its clicks are with the server and on their way.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Count(probe.Lines(), c.button) >= kRuns; }))
            << c.line << ": " << Count(probe.Lines(), c.button) << " of " << kRuns;
        EXPECT_EQ(Count(probe.Lines(), c.button), kRuns) << c.line;
    }
}

// A message box has no owner the user can see (the toolkit makes it
// transient for a hidden window): another program finds it by its title like
// any top-level window.
TEST_F(OvOnX11, AnotherProgramFindsOurDialogByItsTitle) {
    ASSERT_TRUE(testsupport::UseTestDisplay());
    ::unsetenv("QT_QPA_PLATFORM");
    const pid_t ov = Start("SetCaption(\"OV Ask\")\r\nMessageBox(\"Waiting for a look-up\")\r\n");
    const bool found =
        testsupport::WaitUntil([] { return LookupWindowByTitle("OV Ask", 0, 0, 0) != kNoWindow; });
    ::kill(ov, SIGKILL);
    testsupport::WaitChildWithin(ov);
    EXPECT_TRUE(found) << "the dialog was never found as a top-level window";
}

TEST_F(OvOnX11, AServerThatNeverAnswersDoesNotHoldARun) {
    testsupport::HungXServer server;
    ASSERT_FALSE(server.Display().empty());
    testsupport::ScopedEnv display("DISPLAY", server.Display());
    // A delay long enough for the tray check, keys, a lookup, and a wait
    // without limit for a window that can never come.
    const std::optional<int> code =
        Run("Delay(1500)\r\nSendKeys(\"a\")\r\nFindWindow(\"x\")\r\nWaitForWindow(\"x\")"
            "\r\nSetExitCode(7)\r\n");
    ASSERT_TRUE(code.has_value()) << "ov was still running";
    EXPECT_EQ(*code, 7);
}

TEST_F(OvOnX11, SigtermEndsARunThatWaitsForTheServer) {
    std::atomic<pid_t> ov{-1};
    testsupport::HungXServer server([&] { ::kill(ov.load(), SIGTERM); });
    ASSERT_FALSE(server.Display().empty());
    testsupport::ScopedEnv display("DISPLAY", server.Display());
    ov = Start("WaitForWindow(\"x\")\r\nSetExitCode(7)\r\n");
    const std::optional<int> code = testsupport::WaitChildWithin(ov);
    ASSERT_TRUE(code.has_value()) << "ov was still running";
    EXPECT_NE(*code, 7) << "the run went on after SIGTERM";
}

}  // namespace
