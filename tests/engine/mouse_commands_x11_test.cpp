// Mouse commands: the clicks and wheel turns the probe window received and
// where the pointer went.
#include "window_commands_fixture.h"

namespace {

// The buttons the probe received from `from` on, once at least `count` have
// come. Window managers hold pointer events back while they decide on focus,
// so a keyboard marker cannot tell when they have all arrived; the next
// expected press can, since pointer events keep their order.
std::vector<std::string> ButtonsFrom(const ProbeWindow& probe, std::size_t from,
                                     std::size_t count) {
    std::vector<std::string> all;
    testsupport::WaitUntil([&] {
        all = ProbeButtons(probe);
        return all.size() >= from + count;
    });
    return std::vector<std::string>(
        all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
}

TEST_F(WindowCommands, MouseButtonsAndWheelReachTheWindow) {
    ProbeWindow probe("Probe Clicks");
    Open(probe, "Probe Clicks");
    ASSERT_TRUE(Run("MoveWindow(\"Probe Clicks\",200,200)"));
    ASSERT_TRUE(Run("ActivateWindow(\"Probe Clicks\")"));
    const std::string at = "300,320";  // inside the client area
    struct Case {
        std::string line;
        std::vector<std::string> buttons;  // the presses, including the next case's first
    };
    // "Up" presses nothing: the click after it shows that nothing else came.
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
    std::size_t seen = ProbeButtons(probe).size();
    for (const Case& c : cases) {
        EXPECT_TRUE(Run(c.line)) << c.line;
        const std::vector<std::string> got = ButtonsFrom(probe, seen, c.buttons.size());
        EXPECT_EQ(std::vector<std::string>(
                      got.begin(), got.begin() + static_cast<std::ptrdiff_t>(
                                                     std::min(got.size(), c.buttons.size()))),
                  c.buttons)
            << c.line;
        seen += c.buttons.size();
    }

    // Unknown actions send nothing, not even a move: the marker click that
    // follows is the only press, and the pointer stayed.
    ASSERT_TRUE(Run("MouseMoveTo(250,260)"));
    EXPECT_FALSE(Run("MouseLeftButton(Hold,10,10)"));
    EXPECT_FALSE(Run("MouseRightButton(\"\")"));
    ASSERT_TRUE(Run("GetMousePosition(%X,%Y)"));
    EXPECT_EQ(Var("%X") + "," + Var("%Y"), "250,260");
    ASSERT_TRUE(Run("MouseMiddleButton(Click)"));
    EXPECT_EQ(ButtonsFrom(probe, seen, 1), std::vector<std::string>{"2"});
}

TEST_F(WindowCommands, PointerMovesOffsetsAndGlides) {
    const std::optional<POINT> screen = platform::ScreenSize();
    ASSERT_TRUE(screen);
    const std::string right = std::to_string(screen->x - 1);
    const std::string bottom = std::to_string(screen->y - 1);
    struct Case {
        std::string line;
        std::string position;
    };
    const Case cases[] = {
        {"MouseMoveTo(40,50)", "40,50"},
        {"MouseOffset(5,-3)", "45,47"},
        {"MouseRollTo(96,70)", "96,70"},
        {"MouseRollTo(96,11)", "96,11"},  // straight up: along y
        {"MouseRollTo(95,12)", "95,12"},  // less than a step
        // Off the screen: to its edge, never wrapped around.
        {"MouseMoveTo(70000,-5)", right + ",0"},
        {"MouseOffset(-2000000000,2000000000)", "0," + bottom},
        {"MouseMoveTo(10,5)", "10,5"},
        {"MouseRollTo(-2000000000,5)", "0,5"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Run(c.line)) << c.line;
        ASSERT_TRUE(Run("GetMousePosition(%X,%Y)"));
        EXPECT_EQ(Var("%X") + "," + Var("%Y"), c.position) << c.line;
    }
}

}  // namespace
