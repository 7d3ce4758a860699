// Without a display every window, keystroke and mouse command answers as for
// a missing window, the error log says why once, and nothing crashes.
#include <gtest/gtest.h>

#include <string>

#include "common/profile.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"
#include "support/isolated_settings.h"

// Runs window, keystroke and mouse commands once each with DISPLAY empty, all through a single
// CMacro, and checks each answer while the macro stays ok. Geometry commands record 111 as their
// last error, and every other command leaves it at 0. Afterwards %T must still be empty. The
// settings' error log must hold "No X display" exactly once, however many commands met the missing
// display.
TEST(WindowCommandsWithoutDisplay, AnswerAsForAMissingWindow) {
    testsupport::IsolatedSettings settings;
    // An empty DISPLAY leaves the engine no X server to connect to.
    testsupport::ScopedEnv display("DISPLAY", "");
    // This profile entry is the log counted at the end, not the engine error file set just below.
    const std::string log = settings.Dir().File("error.log");
    ASSERT_TRUE(WriteProfileString("System", "ErrorLog", log));
    COVEngine::SetErrorFile(settings.Dir().File("engine-error.log"));
    const std::string keys = settings.Dir().File("keys.txt");
    testsupport::WriteFile(keys, "abc\n");
    CMacro macro{std::vector<std::string>{}};

    struct Case {
        std::string line;
        int result;
        std::uint32_t code;
    };
    // Only WaitForWindowToClose and GetOrvandelWindow answer 1, since with no windows the closed
    // state already holds and an empty answer still counts as success; every other command answers
    // 0.
    const Case cases[] = {
        {"ActivateWindow(\"Probe\")", 0, 0},
        {"CloseWindow(\"Probe\")", 0, 0},
        {"QuitProgram(\"Probe\")", 0, 0},
        {"MinimizeWindow()", 0, 0},
        {"MaximizeWindow(\"Probe\")", 0, 0},
        {"NormalizeWindow()", 0, 0},
        {"FindWindow(\"*\")", 0, 0},
        {"WindowActive(\"\")", 0, 0},
        {"GetActiveWindow(%T)", 0, 0},
        {"GetNextWindow(%T)", 0, 0},  // no list yet
        {"GetFirstWindow(%T, All)", 0, 0},
        {"GetNextWindow(%T)", 0, 0},
        {"GetWindowPosition(\"Probe\", %X, %Y)", 0, 111},
        {"GetWindowSize(\"Probe\", %X, %Y)", 0, 111},
        {"MoveWindow(\"Probe\", 1, 2)", 0, 111},
        {"ResizeWindow(\"Probe\", 1, 2)", 0, 111},
        {"CenterWindow()", 0, 111},
        {"WaitForWindow(\"Probe\", 0)", 0, 0},
        {"WaitForWindow(\"Probe\")", 0, 0},  // no window can ever come: no wait
        {"WaitForWindowToClose(\"Probe\", 0)", 1, 0},
        {"GetOrvandelWindow(%T)", 1, 0},
        {"SendKeys(\"abc\")", 0, 0},
        {"SendKeysToWindow(\"Probe\", \"abc\")", 0, 0},
        {"SendKeysFromFile(\"" + keys + "\")", 0, 0},
        {"SendInput()", 0, 0},
        {"SendEnvironment(\"%HOME%\")", 0, 0},
        {"SendNow(\"%Y\")", 0, 0},
        {"SetCapsLock(On)", 0, 0},
        {"MouseClickScreen(1, 2)", 0, 0},
        {"MouseDblClickScreen()", 0, 0},
        {"MouseLeftButton(Click)", 0, 0},
        {"MouseRightButton(Down, 3, 4)", 0, 0},
        {"MouseMiddleButton(Hold)", 0, 0},
        {"MouseMoveTo(1, 2)", 0, 0},
        {"MouseOffset(1, 2)", 0, 0},
        {"MouseRollTo(10, 20)", 0, 0},
        {"MouseWheel(3)", 0, 0},
        {"GetMousePosition(%X, %Y)", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(macro.Execute(c.line), c.result) << c.line;
        EXPECT_TRUE(macro.IsOk()) << c.line;
        EXPECT_EQ(macro.GetLastError(), c.code) << c.line;
    }
    // None of the commands that name %T may have stored anything in it.
    std::string name = "%T";
    EXPECT_EQ(COVEngine::GetVariable(name), "");

    const std::string written = testsupport::ReadFile(log);
    // Each hit restarts the search one character past the previous one, so every occurrence is
    // counted once.
    std::size_t lines = 0;
    for (std::size_t at = written.find("No X display"); at != std::string::npos;
         at = written.find("No X display", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << written;
}
