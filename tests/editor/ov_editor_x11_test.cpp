// `ov` opening its editor window on the test X server: the named macro in
// the title, a run from the keyboard whose exit code becomes the editor's,
// and SIGTERM closing the window.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "harness/x11_test_display.h"
#include "platform/display.h"
#include "support/child_process.h"
#include "support/isolated_settings.h"
#include "support/temp_dir.h"

using testsupport::WriteFile;

namespace {

// Each test starts `ov` as a child process that reads its settings from this fixture's isolated
// user directory.
class OvEditor : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::UseTestDisplay());
        ::unsetenv("QT_QPA_PLATFORM");
        // An established user: no QuickStart, no splash; logs here.
        std::filesystem::create_directories(m_settings.UserDirectory());
        // The ErrorLog path points into the test directory, and StepDelay 0 keeps runs from
        // pausing between steps.
        WriteFile(m_settings.UserDirectory() + "/current_user.reg",
                  "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Orvandel\\Settings]\n"
                  "\"FirstTimeFlag\"=dword:00000001\n\n"
                  "[HKEY_CURRENT_USER\\Software\\Quorvane\\Orvandel\\System]\n"
                  "\"StepDelay\"=dword:00000000\n\"ErrorLog\"=\"" +
                      File("error.log") + "\"\n\n; end of settings\n");
    }

    std::string File(const std::string& name) const { return m_settings.Dir().File(name); }

    // The child changes into the settings directory before exec. It returns 126 when chdir fails
    // and 127 when execl returns, so either case shows up as the exit code.
    pid_t StartEditor(const std::string& macro) {
        const std::string dir = m_settings.Dir().Path();
        return testsupport::ForkChild([macro, dir] {
            if (::chdir(dir.c_str()) != 0) return 126;
            ::execl(OV_PROGRAM, OV_PROGRAM, macro.c_str(), static_cast<char*>(nullptr));
            return 127;
        });
    }

    // --sync waits until the window is active before the step is sent. The result is std::system's
    // status, which is 0 on success.
    static int Xdotool(HWND window, const std::string& step) {
        const std::string command =
            "xdotool windowactivate --sync " + std::to_string(window) + " " + step;
        return std::system(command.c_str());
    }

    testsupport::IsolatedSettings m_settings;
};

TEST_F(OvEditor, OpensTheMacroAndClosesOnSigterm) {
    WriteFile(File("shown.ov"), "Beep()\r\n");
    const pid_t ov = StartEditor(File("shown.ov"));
    const platform::TopLevelWindow window =
        testsupport::WaitForWindow("shown.ov - Quorvane Orvandel");
    EXPECT_NE(window.id, kNoWindow);
    ::kill(ov, SIGTERM);
    // SIGTERM closes the editor with exit code 0.
    EXPECT_EQ(testsupport::WaitChild(ov), 0);
}

TEST_F(OvEditor, ARunFromTheKeyboardGivesTheEditorItsExitCode) {
    const std::string ran = File("ran");
    WriteFile(File("code.ov"), "SetExitCode(7)\r\nWriteToFile(\"" + ran + "\",\"done\")\r\n");
    const pid_t ov = StartEditor(File("code.ov"));
    const platform::TopLevelWindow window =
        testsupport::WaitForWindow("code.ov - Quorvane Orvandel");
    ASSERT_NE(window.id, kNoWindow);
    EXPECT_EQ(Xdotool(window.id, "key ctrl+r"), 0);
    // Waiting for the file shows the run finished before SIGTERM is sent; the editor then exits
    // with the macro's 7.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(ran); }));
    ::kill(ov, SIGTERM);
    EXPECT_EQ(testsupport::WaitChild(ov), 7);
}

}  // namespace
