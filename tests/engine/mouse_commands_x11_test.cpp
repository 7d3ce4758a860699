// Mouse commands: the clicks and wheel turns the probe window received and
// where the pointer went.
#include "window_commands_fixture.h"

namespace {

TEST_F(WindowCommands, MouseButtonsAndWheelReachTheWindow) {
    ProbeWindow probe("Probe Clicks");
    Open(probe, "Probe Clicks");
    ASSERT_TRUE(Run("MoveWindow(\"Probe Clicks\",200,200)"));
    ASSERT_TRUE(Run("ActivateWindow(\"Probe Clicks\")"));
    const std::string at = "300,320";  // inside the client area
    struct Case {
        std::string line;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"MouseClickScreen(" + at + ")", {"1"}},
        {"MouseDblClickScreen()", {"1", "1"}},
        {"MouseLeftButton(Click," + at + ")", {"1"}},
        {"MouseRightButton(click)", {"3"}},
        {"MouseMiddleButton(DoubleClick," + at + ")", {"2", "2"}},
        {"MouseLeftButton(Down," + at + ")", {"1"}},
        {"MouseLeftButton(Up)", {}},
        {"MouseWheel(1)", {"4"}},
        {"MouseWheel(-2)", {"5", "5"}},
    };
    for (const Case& c : cases) {
        const std::size_t before = Buttons(probe).size();
        EXPECT_TRUE(Run(c.line)) << c.line;
        Settle(probe);
        const std::vector<std::string> all = Buttons(probe);
        EXPECT_EQ(
            std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
            c.buttons)
            << c.line;
    }
    ASSERT_TRUE(Run("MouseMoveTo(250,260)"));
    const std::size_t before = Buttons(probe).size();
    EXPECT_FALSE(Run("MouseLeftButton(Hold,10,10)"));
    EXPECT_FALSE(Run("MouseRightButton(\"\")"));
    Settle(probe);
    EXPECT_EQ(Buttons(probe).size(), before);
    ASSERT_TRUE(Run("GetMousePosition(%X,%Y)"));
    EXPECT_EQ(Var("%X") + "," + Var("%Y"), "250,260");  // not moved either
}

TEST_F(WindowCommands, PointerMovesOffsetsAndGlides) {
    struct Case {
        std::string line;
        const char* position;
    };
    const Case cases[] = {
        {"MouseMoveTo(40,50)", "40,50"}, {"MouseOffset(5,-3)", "45,47"},
        {"MouseRollTo(96,70)", "96,70"}, {"MouseRollTo(96,11)", "96,11"},  // straight up: along y
        {"MouseRollTo(95,12)", "95,12"},                                   // less than a step
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Run(c.line)) << c.line;
        ASSERT_TRUE(Run("GetMousePosition(%X,%Y)"));
        EXPECT_EQ(Var("%X") + "," + Var("%Y"), c.position) << c.line;
    }
}

}  // namespace
