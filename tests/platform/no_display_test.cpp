// Without a display the platform layer answers "no window" and failure, and
// says so once.
#include <gtest/gtest.h>

#include "platform/diagnostics.h"
#include "platform/display.h"
#include "platform/hot_keys.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "support/temp_dir.h"

// DISPLAY is set to empty for this test only. The same twelve calls are repeated three times, 36
// in all, and each must fail or answer "no window". The sink must still receive exactly one line,
// so the missing display is reported once, not once per call.
TEST(NoDisplay, EveryCallFailsAndOneLineIsReported) {
    testsupport::ScopedEnv display("DISPLAY", "");
    std::vector<std::string> problems;
    platform::SetProblemSink([&](const std::string& text) { problems.push_back(text); });

    platform::Keyboard& keyboard = platform::SystemKeyboard();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(platform::DisplayAvailable());
        EXPECT_TRUE(platform::ListTopLevelWindows().empty());
        EXPECT_EQ(platform::ActiveWindow(), kNoWindow);
        EXPECT_FALSE(platform::ActivateWindow(12345));
        EXPECT_FALSE(platform::ReadWindowTitle(12345).has_value());
        EXPECT_FALSE(platform::SystemTrayExists());
        EXPECT_FALSE(keyboard.Available());
        EXPECT_FALSE(keyboard.TypeCharacter(U'a'));
        EXPECT_FALSE(keyboard.SendVirtualKey(13, true));
        EXPECT_FALSE(keyboard.IsLockOn(platform::kVkCapital));
        EXPECT_FALSE(platform::MovePointer(1, 1));
        EXPECT_FALSE(platform::SendButton(1, true));
    }
    // The sink is reset before checking, so later tests do not push into this local vector after
    // it is gone.
    platform::SetProblemSink({});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("No X display"), std::string::npos);
}

// Registration without a display fails and gives a reason. It leaves no presses behind, and
// unregistering the id that never registered does not stop the second round from failing the same
// way.
TEST(NoDisplay, AHotKeyIsRefusedWithTheReason) {
    testsupport::ScopedEnv display("DISPLAY", "");
    platform::HotKeys keys;
    for (int i = 0; i < 2; ++i) {
        std::string reason;
        EXPECT_FALSE(keys.Register(1, 0x78, platform::kHotKeyControl, reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(keys.TakePresses().empty());
        keys.Unregister(1);
    }
}
