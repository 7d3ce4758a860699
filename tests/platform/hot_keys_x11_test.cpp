// Hot keys on the test X server, pressed through XTest: which presses reach
// which id, presses in every lock-key state, and a key another program
// holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "harness/x11_test_display.h"
#include "platform/hot_keys.h"
#include "platform/keyboard.h"

namespace {

constexpr std::uint8_t kVkF7 = 0x76;
constexpr std::uint8_t kVkF8 = 0x77;
// Ctrl+Alt with a function key switches consoles inside the server, so the
// Ctrl+Alt case uses a letter.
constexpr std::uint8_t kVkJ = 'J';

// Presses `key` with the modifier keys held.
void Press(std::initializer_list<std::uint8_t> modifiers, std::uint8_t key) {
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    for (std::uint8_t m : modifiers) keyboard.SendVirtualKey(m, true);
    keyboard.SendVirtualKey(key, true);
    keyboard.SendVirtualKey(key, false);
    for (std::uint8_t m : modifiers) keyboard.SendVirtualKey(m, false);
    keyboard.Flush();
}

void ToggleLock(std::uint8_t lock) {
    Press({}, lock);
}

// The presses seen until `count` have come (or the harness's limit).
std::vector<int> Collect(platform::HotKeys& keys, std::size_t count) {
    std::vector<int> seen;
    testsupport::WaitUntil([&] {
        for (int id : keys.TakePresses()) seen.push_back(id);
        return seen.size() >= count;
    });
    return seen;
}

class HotKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::UseTestDisplay()) << "no test X server";
        ASSERT_TRUE(platform::SystemKeyboard().Available());
    }
    // The display is shared: no lock stays on after a test, even one that
    // failed half-way.
    void TearDown() override {
        platform::Keyboard& keyboard = platform::SystemKeyboard();
        for (std::uint8_t lock : {platform::kVkCapital, platform::kVkNumLock})
            if (keyboard.IsLockOn(lock)) ToggleLock(lock);
    }
};

TEST_F(HotKeysTest, EachPressReachesTheIdWhoseModifiersItHad) {
    platform::HotKeys keys;
    std::string reason;
    ASSERT_TRUE(keys.Register(1, kVkF7, 0, reason)) << reason;
    ASSERT_TRUE(keys.Register(2, kVkF7, platform::kHotKeyControl, reason)) << reason;
    ASSERT_TRUE(keys.Register(3, kVkJ, platform::kHotKeyControl | platform::kHotKeyAlt, reason))
        << reason;
    ASSERT_TRUE(keys.Register(4, kVkF8, platform::kHotKeyShift, reason)) << reason;
    Press({platform::vk::kControl}, kVkF7);
    Press({}, kVkF7);
    Press({platform::vk::kShift}, kVkF8);
    Press({platform::vk::kControl, platform::vk::kMenu}, kVkJ);
    EXPECT_EQ(Collect(keys, 4), (std::vector<int>{2, 1, 4, 3}));

    // A key given back no longer comes; the others still do.
    keys.Unregister(1);
    Press({}, kVkF7);
    Press({platform::vk::kControl}, kVkF7);
    EXPECT_EQ(Collect(keys, 1), (std::vector<int>{2}));
}

TEST_F(HotKeysTest, TheLockKeysDoNotHideAPress) {
    platform::HotKeys keys;
    std::string reason;
    ASSERT_TRUE(keys.Register(7, kVkF8, platform::kHotKeyControl, reason)) << reason;
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    const std::uint8_t locks[] = {platform::kVkCapital, platform::kVkNumLock};
    // Caps Lock alone, then Caps and Num Lock together.
    for (std::uint8_t lock : locks) {
        ASSERT_FALSE(keyboard.IsLockOn(lock)) << int{lock};
        ToggleLock(lock);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return keyboard.IsLockOn(lock); }));
        Press({platform::vk::kControl}, kVkF8);
        EXPECT_EQ(Collect(keys, 1), (std::vector<int>{7})) << "lock " << int{lock};
    }
}

TEST_F(HotKeysTest, AKeyAnotherProgramHoldsIsRefusedWithTheReason) {
    platform::HotKeys holder, latecomer;
    std::string reason;
    ASSERT_TRUE(holder.Register(1, kVkF8, platform::kHotKeyAlt, reason)) << reason;
    EXPECT_FALSE(latecomer.Register(1, kVkF8, platform::kHotKeyAlt, reason));
    EXPECT_EQ(reason, "another program holds the key");
    // The refusal took nothing from the holder, and the key comes free
    // once it is given back.
    Press({platform::vk::kMenu}, kVkF8);
    EXPECT_EQ(Collect(holder, 1), (std::vector<int>{1}));
    holder.Unregister(1);
    EXPECT_TRUE(latecomer.Register(1, kVkF8, platform::kHotKeyAlt, reason)) << reason;
    Press({platform::vk::kMenu}, kVkF8);
    EXPECT_EQ(Collect(latecomer, 1), (std::vector<int>{1}));
}

TEST_F(HotKeysTest, AKeyTheKeyboardLacksIsRefused) {
    platform::HotKeys keys;
    std::string reason;
    EXPECT_FALSE(keys.Register(1, 0, 0, reason));
    EXPECT_NE(reason.find("no key"), std::string::npos) << reason;
    EXPECT_FALSE(keys.Register(1, 0x1234, platform::kHotKeyControl, reason));
    EXPECT_NE(reason.find("no key"), std::string::npos) << reason;
}

}  // namespace
