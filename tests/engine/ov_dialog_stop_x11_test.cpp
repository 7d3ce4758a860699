// `ov file /r` on a display, with nobody at the desk: an unhandled error is
// reported without a box, and SIGINT or SIGTERM close an open dialog and end
// the run, so that a scheduled macro never hangs.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "harness/x11_test_display.h"
#include "ov_process.h"

namespace {

using testsupport::OvProcess;

constexpr const char* kCaption = "Unattended dialog";

class OvDialogStop : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::UseTestDisplay());
        ::unsetenv("QT_QPA_PLATFORM");
    }

    std::string WithCaption(const std::string& lines) {
        return m_ov.Macro(std::string("SetCaption(\"") + kCaption + "\")\r\n" + lines);
    }

    OvProcess m_ov;
};

TEST_F(OvDialogStop, AnErrorEndsTheRunWithoutABox) {
    const pid_t ov = m_ov.Start(WithCaption("DoNothing\r\nBogus()\r\nSetExitCode(5)\r\n"));
    EXPECT_EQ(OvProcess::WaitWithin(ov), 102);
    EXPECT_NE(m_ov.StandardError().find("error 102 at line 3: Invalid command"), std::string::npos)
        << m_ov.StandardError();
    EXPECT_NE(m_ov.ErrorLog().find("Error 102 at line: 3\r\nInvalid command"), std::string::npos)
        << m_ov.ErrorLog();
}

TEST_F(OvDialogStop, AStopSignalClosesTheOpenDialogAndEndsTheRun) {
    struct Case {
        const char* dialog;
        int signal;
    } cases[] = {
        {"MessageBox(\"Waiting for nobody\")", SIGTERM},
        {"MessageBoxEx(\"Retry?\",Stop,AbortRetryIgnore)", SIGTERM},
        {"MessageBoxOkCancel(\"Send now?\")", SIGINT},
        {"InputBox(\"Your name?\",%NAME)", SIGTERM},
        {"AddList(\"a\")\r\nChooseFromList(\"Pick one\",%PICKED)", SIGINT},
    };
    for (const Case& c : cases) {
        // The line after the dialog must not run: it would set the code.
        const pid_t ov = m_ov.Start(WithCaption(std::string(c.dialog) + "\r\nSetExitCode(5)\r\n"));
        const platform::TopLevelWindow box = testsupport::WaitForWindow(kCaption);
        EXPECT_NE(box.id, kNoWindow) << c.dialog << ": no dialog showed";
        ::kill(ov, c.signal);
        EXPECT_EQ(OvProcess::WaitWithin(ov), 128 + c.signal) << c.dialog;
    }
}

}  // namespace
