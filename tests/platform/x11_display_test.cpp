// The X11 backend against a real X server with a window manager: the window
// list, activation, and keys as a client receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "harness/private_x_server.h"
#include "harness/x11_test_display.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/thread_display.h"

namespace {

using platform::TopLevelWindow;
using testsupport::ProbeWindow;

class X11Platform : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::UseTestDisplay()) << "no test X server";
        ASSERT_TRUE(platform::DisplayAvailable());
    }
};

std::ptrdiff_t PositionOf(const std::vector<TopLevelWindow>& list, HWND id) {
    auto it =
        std::find_if(list.begin(), list.end(), [&](const TopLevelWindow& w) { return w.id == id; });
    return it - list.begin();
}

using testsupport::FocusedProbe;
using testsupport::WaitForWindow;

TEST_F(X11Platform, ListsTitlesOwnersAndVisibility) {
    ProbeWindow main("Probe main window", {.dialogTitle = "Probe owned dialog"});
    ProbeWindow hidden("Probe hidden window", {.dialogTitle = "", .hidden = true});
    ASSERT_TRUE(main.WaitForLine("ready"));
    ASSERT_TRUE(hidden.WaitForLine("ready"));
    TopLevelWindow owner = WaitForWindow("Probe main window");
    TopLevelWindow dialog = WaitForWindow("Probe owned dialog");
    TopLevelWindow invisible = WaitForWindow("Probe hidden window", false);

    EXPECT_EQ(owner.owner, kNoWindow);
    EXPECT_EQ(dialog.owner, owner.id);
    EXPECT_TRUE(dialog.visible);
    EXPECT_FALSE(invisible.visible);
    EXPECT_EQ(platform::ReadWindowTitle(owner.id), "Probe main window");
}

TEST_F(X11Platform, TheWindowManagerAnswersAndABareServerHasNoneToAnswer) {
    constexpr std::chrono::seconds kLimit{30};
    EXPECT_TRUE(platform::WindowManagerAnswers(kLimit));

    testsupport::PrivateXServer bare;
    ASSERT_FALSE(bare.Display().empty()) << "Xvfb did not start";
    platform::ScopedThreadDisplay display(bare.Display());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform::WindowManagerAnswers(kLimit));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kLimit) << "no window manager, no wait";
}

TEST_F(X11Platform, TitlesKeepTheirCharacters) {
    const std::string title = "Probe \xC3\xA9t\xC3\xA9 \xE2\x82\xAC [x] *?";
    ProbeWindow probe(title);
    ASSERT_TRUE(probe.WaitForLine("ready"));
    EXPECT_EQ(WaitForWindow(title).title, title);
}

TEST_F(X11Platform, ListsTheActiveWindowFirst) {
    ProbeWindow first("Probe first");
    ProbeWindow second("Probe second");
    HWND a = WaitForWindow("Probe first").id;
    HWND b = WaitForWindow("Probe second").id;
    for (HWND top : {a, b, a}) {
        ASSERT_TRUE(platform::ActivateWindow(top));
        EXPECT_EQ(platform::ActiveWindow(), top);
        auto list = platform::ListTopLevelWindows();
        HWND other = top == a ? b : a;
        EXPECT_LT(PositionOf(list, top), PositionOf(list, other));
    }
}

TEST_F(X11Platform, WindowsThatAreGoneAreNotListed) {
    HWND gone;
    {
        ProbeWindow probe("Probe short-lived");
        gone = WaitForWindow("Probe short-lived").id;
    }
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        const std::vector<TopLevelWindow> list = platform::ListTopLevelWindows();
        return PositionOf(list, gone) == static_cast<std::ptrdiff_t>(list.size());
    }));
    EXPECT_FALSE(platform::ReadWindowTitle(gone).has_value());
    EXPECT_FALSE(platform::ActivateWindow(gone));
}

TEST_F(X11Platform, TypesCharactersWithAndWithoutKeymapEntries) {
    FocusedProbe target("Probe characters");
    // Plain, shifted, and characters the keymap lacks, some of them twice so
    // that a spare key is reused.
    const std::u32string text = U"aZ1!~ \u00e9\u00e4\u20ac\u00df\u00e9\u0436\u4e2d\u20ac";
    for (char32_t ch : text) EXPECT_TRUE(platform::SystemKeyboard().TypeCharacter(ch));
    EXPECT_TRUE(target.Settle());
    EXPECT_EQ(target.Probe().Text(),
              "aZ1!~ \xC3\xA9\xC3\xA4\xE2\x82\xAC\xC3\x9F\xC3\xA9\xD0\xB6\xE4\xB8\xAD\xE2\x82\xAC");
}

TEST_F(X11Platform, MoreMissingCharactersThanSpareKeysAllArrive) {
    FocusedProbe target("Probe many characters");
    // Two passes over 60 characters the keymap lacks, more than it has spare
    // keys for: they are rebound while earlier keys may still be on their way.
    std::u32string text;
    for (int pass = 0; pass < 2; ++pass)
        for (char32_t ch = 0x4E00; ch < 0x4E00 + 60; ++ch) text += ch;
    for (char32_t ch : text) ASSERT_TRUE(platform::SystemKeyboard().TypeCharacter(ch));
    ASSERT_TRUE(target.Settle());
    std::string expected;
    for (char32_t ch : text) {
        expected += static_cast<char>(0xE0 | (ch >> 12));
        expected += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        expected += static_cast<char>(0x80 | (ch & 0x3F));
    }
    EXPECT_EQ(target.Probe().Text(), expected);
}

TEST_F(X11Platform, KeypadKeysIgnoreTheNumLockState) {
    FocusedProbe target("Probe keypad");
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    auto tap = [&](std::uint8_t vk) {
        keyboard.SendVirtualKey(vk, true);
        keyboard.SendVirtualKey(vk, false);
    };
    const bool wasOn = keyboard.IsLockOn(platform::kVkNumLock);
    for (int round = 0; round < 2; ++round) {
        tap(97);   // numpad 1
        tap(110);  // decimal
        tap(107);  // add
        tap(platform::kVkNumLock);
    }
    EXPECT_TRUE(target.Settle());
    EXPECT_EQ(keyboard.IsLockOn(platform::kVkNumLock), wasOn);
    std::vector<std::string> expected = {"KP_1",       "KP_Decimal", "KP_Add", "KP_1",
                                         "KP_Decimal", "KP_Add",     "F12"};
    EXPECT_EQ(target.Probe().Keys(), expected);
}

TEST_F(X11Platform, LockKeysToggleAndReport) {
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    for (std::uint8_t vk : {platform::kVkCapital, platform::kVkNumLock}) {
        const bool before = keyboard.IsLockOn(vk);
        for (int i = 0; i < 2; ++i) {
            keyboard.SendVirtualKey(vk, true);
            keyboard.SendVirtualKey(vk, false);
            EXPECT_EQ(keyboard.IsLockOn(vk), i == 0 ? !before : before) << int(vk);
        }
    }
}

TEST_F(X11Platform, ClicksReachTheWindowUnderThePointer) {
    FocusedProbe target("Probe clicks");
    ASSERT_TRUE(platform::MovePointer(640, 512));
    ASSERT_TRUE(platform::SendButton(1, true));
    ASSERT_TRUE(platform::SendButton(1, false));
    EXPECT_TRUE(target.Settle());
    auto lines = target.Probe().Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("button 1 ", 0) == 0; }));
}

}  // namespace
