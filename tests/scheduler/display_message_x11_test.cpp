// The display-message action and veskmsg's display mode: the window on the
// test X server, the message file handed over to veskmsg (which removes it
// once read), and veskmsg's answers to bad command lines and to a missing
// display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/profile.h"
#include "harness/x11_test_display.h"
#include "platform/display.h"
#include "scheduler/actions/display_message.h"
#include "support/child_process.h"
#include "support/isolated_settings.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr int kExitUsage = 2;
constexpr int kExitUnreadable = 1;
constexpr int kExitNoDisplay = 3;

// The message files in `directory` (the toolkit keeps files of its own there).
std::vector<std::string> MessageFilesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("VESK", 0) == 0) names.push_back(std::move(name));
    }
    return names;
}

bool WindowListed(const std::string& title) {
    for (const platform::TopLevelWindow& window : platform::ListTopLevelWindows())
        if (window.title == title && window.visible) return true;
    return false;
}

// veskmsg run without a display, its standard error kept in `errors`.
int RunWithoutDisplay(const std::vector<std::string>& arguments, const std::string& errors) {
    const pid_t child = testsupport::ForkChild([&] {
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) return 126;
        ::unsetenv("DISPLAY");
        std::vector<char*> argv{const_cast<char*>(VESKMSG_PATH)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(VESKMSG_PATH, argv.data());
        return 127;
    });
    return testsupport::WaitChild(child);
}

class DisplayMessage : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", File("error.log")));
        std::filesystem::create_directories(m_temporary);
    }
    std::string File(const std::string& name) const { return m_settings.Dir().File(name); }
    std::string ErrorLog() const {
        return testsupport::FileExists(File("error.log")) ? ReadFile(File("error.log")) : "";
    }

    testsupport::IsolatedSettings m_settings;
    std::string m_temporary = m_settings.Dir().File("tmp");
    testsupport::ScopedEnv m_tmpdir{"TMPDIR", m_temporary};
};

// Without a display the message goes to standard error, and a handed-over
// file is removed all the same; bad command lines are refused.
TEST_F(DisplayMessage, VeskmsgWithoutADisplayOrWithABadLine) {
    const std::string message = File("message.txt");
    const std::string errors = File("errors.txt");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string said;
        bool fileRemains;
    };
    const std::vector<Case> cases = {
        {{message, "/timeout:5"}, kExitNoDisplay, "Disk check done.\nNo errors.", true},
        {{message, "/TIMEOUT:0", "/Delete"}, kExitNoDisplay, "Disk check done.", false},
        {{message, "/timeout:-1"}, kExitUsage, "\"/timeout:-1\" is no time-out", true},
        {{message, "/timeout:86401"}, kExitUsage, "is no time-out", true},
        {{message, "/timeout:"}, kExitUsage, "is no time-out", true},
        {{message, "/wait"}, kExitUsage, "unknown option \"/wait\"", true},
        {{File("missing.txt"), "/delete"}, kExitUnreadable, "cannot read the message file", true},
        {{"--display"}, kExitUsage, "usage:", true},
    };
    for (const Case& c : cases) {
        WriteFile(message, "Disk check done.\nNo errors.");
        EXPECT_EQ(RunWithoutDisplay(c.arguments, errors), c.exitCode) << c.said;
        EXPECT_NE(ReadFile(errors).find(c.said), std::string::npos) << ReadFile(errors);
        EXPECT_EQ(testsupport::FileExists(message), c.fileRemains) << c.said;
    }
}

// The window shows; the action has not waited for it, and veskmsg has
// taken the message file away once it read it. A stop signal closes it.
TEST_F(DisplayMessage, TheWindowShowsUntilItIsEnded) {
    ASSERT_TRUE(testsupport::UseTestDisplay());
    CDisplayMessage action;
    action.SetMessage("Nightly backup finished.");
    action.SetTimeOut(0);
    EXPECT_EQ(action.GetLastResultAsString(), "None");
    action.Run();
    EXPECT_EQ(action.GetRawResult(), CDisplayMessage::kStarted) << ErrorLog();
    EXPECT_EQ(action.GetLastResultAsString(), "Success");
    const int pid = action.GetStartedPid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(testsupport::WaitUntil([] { return WindowListed("Message"); }));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return MessageFilesIn(m_temporary).empty(); }));
    EXPECT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_TRUE(testsupport::WaitUntil([] { return !WindowListed("Message"); }));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ::kill(pid, 0) != 0; }));
    EXPECT_EQ(ErrorLog(), "");
}

// With a time-out the window closes by itself.
TEST_F(DisplayMessage, TheWindowClosesAfterItsTimeOut) {
    ASSERT_TRUE(testsupport::UseTestDisplay());
    CDisplayMessage action;
    action.SetMessage("Short notice.");
    action.SetTimeOut(1);
    action.Run();
    const int pid = action.GetStartedPid();
    ASSERT_GT(pid, 0) << ErrorLog();
    EXPECT_TRUE(testsupport::WaitUntil([] { return WindowListed("Message"); }));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ::kill(pid, 0) != 0; }));
    EXPECT_FALSE(WindowListed("Message"));
    EXPECT_TRUE(MessageFilesIn(m_temporary).empty());
}

// A temporary directory that cannot be written to is logged as the
// message file that could not be made; nothing is started.
TEST_F(DisplayMessage, AMessageFileThatCannotBeMadeIsLogged) {
    testsupport::ScopedEnv nowhere("TMPDIR", File("no-such-directory"));
    CDisplayMessage action;
    action.SetMessage("lost");
    action.Run();
    EXPECT_EQ(action.GetRawResult(), CDisplayMessage::kFailed);
    EXPECT_EQ(action.GetStartedPid(), -1);
    EXPECT_NE(ErrorLog().find("Error 2. Could not open output file " + File("no-such-directory") +
                              "/VESK"),
              std::string::npos)
        << ErrorLog();
}

}  // namespace
