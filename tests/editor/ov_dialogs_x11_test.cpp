// `ov` showing real dialogs on the test X server, answered by a person
// played by a second process (xdotool typing into the box), and stopped
// through its notification-area icon.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/tray_host.h"
#include "harness/x11_test_display.h"
#include "platform/display.h"
#include "support/child_process.h"
#include "support/isolated_settings.h"
#include "support/print_server.h"
#include "support/temp_dir.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

constexpr const char* kCaption = "Dialog run";

class OvDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::UseTestDisplay());
        ::unsetenv("QT_QPA_PLATFORM");
        m_settings.WriteRunSettings(File("error.log"), File("event.log"), File("trace.log"));
    }

    std::string File(const std::string& name) const { return m_settings.Dir().File(name); }

    // Starts `ov` on a macro of these lines, the caption set first.
    pid_t StartMacro(const std::string& lines) {
        const std::string path = File("dialog.ov");
        WriteFile(path, std::string("SetCaption(\"") + kCaption + "\")\r\n" + lines);
        const std::string dir = m_settings.Dir().Path();
        return testsupport::ForkChild([path, dir] {
            if (::chdir(dir.c_str()) != 0) return 126;
            ::execl(OV_PROGRAM, OV_PROGRAM, path.c_str(), "/r", static_cast<char*>(nullptr));
            return 127;
        });
    }

    // The second process: activates the window and types into it, one
    // xdotool run per step (its "type" takes every word after it as text).
    static int Type(HWND window, const std::vector<std::string>& steps) {
        for (const std::string& step : steps) {
            const std::string command =
                "xdotool windowactivate --sync " + std::to_string(window) + " " + step;
            if (const int status = std::system(command.c_str()); status != 0) return status;
        }
        return 0;
    }

    // Runs the macro, answers its dialog with the steps once it shows, and
    // gives the exit code; -1 (and the run ended) when no dialog appeared.
    int RunAnswered(const std::string& lines, const std::vector<std::string>& steps) {
        const pid_t ov = StartMacro(lines);
        const platform::TopLevelWindow dialog = testsupport::WaitForWindow(kCaption);
        if (dialog.id == kNoWindow) {
            ::kill(ov, SIGKILL);
            testsupport::WaitChild(ov);
            return -1;
        }
        EXPECT_EQ(Type(dialog.id, steps), 0);
        return testsupport::WaitChild(ov);
    }

    static bool BecomesActive(HWND window) {
        for (int i = 0; i < 500; ++i) {
            if (platform::ActiveWindow() == window) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static bool StillRunning(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

    testsupport::IsolatedSettings m_settings;
};

TEST_F(OvDialogs, AMessageBoxIsAnsweredFromTheKeyboard) {
    struct Case {
        const char* keys;
        int exitCode;
    };
    const Case cases[] = {{"key Return", 41}, {"key Escape", 42}};
    for (const Case& c : cases) {
        EXPECT_EQ(RunAnswered("MessageBoxOkCancel(\"Proceed?\")\r\n"
                              "If(ResponseOk(), SetExitCode(41))\r\n"
                              "If(ResponseCancel(), SetExitCode(42))\r\n",
                              {c.keys}),
                  c.exitCode)
            << c.keys;
    }
}

TEST_F(OvDialogs, TheWindowTheMacroDrivesGetsTheKeyboardBackAfterTheBox) {
    testsupport::FocusedProbe driven("Driven window");
    EXPECT_EQ(
        RunAnswered("MessageBox(\"Typing goes on\")\r\nSendKeys(\"after\")\r\n", {"key Return"}),
        0);
    EXPECT_TRUE(driven.Settle());
    EXPECT_EQ(driven.Probe().Text(), "after");
}

TEST_F(OvDialogs, TheInputBoxTextReachesTheMacro) {
    EXPECT_EQ(RunAnswered("InputBox(\"Your name?\", %NAME)\r\n"
                          "WriteToFile(\"" +
                              File("name.txt") + "\",%NAME)\r\n",
                          {"type --delay 20 'Ann Example'", "key Return"}),
              0);
    EXPECT_EQ(ReadFile(File("name.txt")), "Ann Example");
}

TEST_F(OvDialogs, ATimeOutBoxLeftAloneCountsDownAndClosesItself) {
    const pid_t ov = StartMacro(
        "TimeoutMessageBox(\"Send now?\", 3, Question)\r\n"
        "If(ResponseOk(), SetExitCode(41))\r\n"
        "If(ResponseCancel(), SetExitCode(42))\r\n"
        "SetExitCode(43)\r\n");
    const std::string title = std::string(kCaption) + " : ";
    EXPECT_NE(testsupport::WaitForWindow(title + "3").id, kNoWindow);
    EXPECT_NE(testsupport::WaitForWindow(title + "1").id, kNoWindow);
    EXPECT_EQ(testsupport::WaitChild(ov), 43);
}

TEST_F(OvDialogs, ThePrinterChooserOffersTheServersPrintersWithTheDefaultSelected) {
    testsupport::PrintServer server;
    ASSERT_FALSE(server.Address().empty()) << "the test print server did not start";
    testsupport::ScopedEnv printServer("CUPS_SERVER", server.Address());
    testsupport::ScopedEnv home("HOME", m_settings.Dir().Path());
    testsupport::ScopedEnv serverRoot("CUPS_SERVERROOT", m_settings.Dir().Path());
    // With both the print library and the toolkit loaded, clang 14's leak
    // checker often crashes at exit on the dynamic TLS of a thread that is
    // ending. Leaks of this path are checked where only one of them is
    // loaded (the printer and dialog tests).
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    testsupport::ScopedEnv noLeakCheck("ASAN_OPTIONS",
                                       std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0");
    EXPECT_EQ(RunAnswered("ChoosePrinter(\"Print on?\",%PRINTER)\r\n"
                          "WriteToFile(\"" +
                              File("printer.txt") + "\",%PRINTER)\r\n",
                          {"key Return"}),
              0);
    EXPECT_EQ(ReadFile(File("printer.txt")), "vesk_second");
}

TEST_F(OvDialogs, TheProgressWindowsCancelIsSeenByTheMacro) {
    const pid_t ov = StartMacro(
        "ProgressShow(TextAndBar, , ShowCancel)\r\n"
        "ProgressDescription(\"Copying files\")\r\n"
        "ProgressLimits(0, 100)\r\n"
        "ProgressIndex(40)\r\n"
        "While(Not(ProgressCancelled()))\r\n"
        "Delay(20)\r\n"
        "EndWhile\r\n"
        "SetExitCode(44)\r\n");
    const platform::TopLevelWindow window = testsupport::WaitForWindow(kCaption);
    ASSERT_NE(window.id, kNoWindow);
    // Shown and focused; the macro waits for the button, the window's one
    // button, which has the focus.
    EXPECT_TRUE(BecomesActive(window.id));
    EXPECT_TRUE(StillRunning(ov));
    EXPECT_EQ(Type(window.id, {"key space"}), 0);
    EXPECT_EQ(testsupport::WaitChild(ov), 44);
}

TEST_F(OvDialogs, ClickingTheStopIconEndsALongDelay) {
    testsupport::TrayHost tray;
    ASSERT_TRUE(tray.Ready()) << tray.Log();
    const pid_t ov = StartMacro("Delay(60000)\r\nSetExitCode(45)\r\n");
    const testsupport::TrayHost::Contents contents = tray.WaitForIcons(1);
    ASSERT_EQ(contents.icons.size(), 1u) << "no stop icon appeared in the tray";
    const std::optional<POINT> centre = testsupport::TrayHost::SettledCentre(contents.icons.back());
    ASSERT_TRUE(centre.has_value());
    const std::string click = "xdotool mousemove " + std::to_string(centre->x) + " " +
                              std::to_string(centre->y) + " click 1";
    EXPECT_TRUE(StillRunning(ov));
    EXPECT_EQ(std::system(click.c_str()), 0);
    // Stopped during the delay: the line after it never ran.
    EXPECT_EQ(testsupport::WaitChild(ov), 0);
}

}  // namespace
