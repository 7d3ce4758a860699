// Programs started in a start state: the state reaches the program's first
// window on the test X server with openbox.
#include <csignal>

#include "commands/started_program.h"
#include "harness/x11_test_display.h"
#include "platform/display.h"
#include "platform/window_control.h"
#include "program_commands_fixture.h"

namespace {

class WindowedPrograms : public ProgramCommands {
  protected:
    void SetUp() override {
        ProgramCommands::SetUp();
        ASSERT_TRUE(testsupport::UseTestDisplay());
    }

    // The window of the last started program, as the window list shows it.
    static std::optional<platform::TopLevelWindow> WindowOfStarted() {
        const pid_t pid = StartedProgramId();
        for (const platform::TopLevelWindow& window : platform::ListTopLevelWindows())
            if (platform::WindowProcessId(window.id) == static_cast<unsigned long>(pid))
                return window;
        return std::nullopt;
    }
};

TEST_F(WindowedPrograms, TheStartStateReachesTheFirstWindow) {
    struct Case {
        std::string keyword;
        bool visible, minimized, maximized;
    };
    const Case cases[] = {
        {"Normal", true, false, false},
        {"minimized", true, true, false},
        {"MAXIMIZED", true, false, true},
        {"Hidden", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // RunProgram returns once the window is there.
        ASSERT_EQ(Run("RunProgram(\"xterm -T vesk-started -e sleep 60\", " + c.keyword + ")"), 1)
            << ErrorLog();
        const std::optional<platform::TopLevelWindow> window = WindowOfStarted();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->visible, c.visible);
        // The window manager takes the state on in its own time.
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            return platform::IsWindowMinimized(window->id) == c.minimized &&
                   platform::IsWindowMaximized(window->id) == c.maximized;
        })) << "minimized "
            << platform::IsWindowMinimized(window->id) << ", maximized "
            << platform::IsWindowMaximized(window->id);
        ::kill(StartedProgramId(), SIGTERM);
        EXPECT_EQ(Run("WaitForProgram(30000)"), 1);
    }
}

TEST_F(WindowedPrograms, AProgramWithoutWindowsIsNotWaitedFor) {
    // sleep never shows a window: RunProgram returns while it still runs.
    const std::string sleeper = UniqueProgram("/usr/bin/sleep", "vesk-windowless");
    ASSERT_EQ(RunWith("RunProgram(%CMD, Maximized)", sleeper + " 60"), 1);
    EXPECT_EQ(RunWith("IsProgramRunning(%CMD)", sleeper), 1);
    EXPECT_EQ(RunWith("KillProgram(%CMD)", sleeper), 1);
    EXPECT_EQ(Run("WaitForProgram(30000)"), 1);
}

}  // namespace
