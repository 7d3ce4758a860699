// tidewatch and the tasks' hot keys on the test X server: a key pressed
// through XTest runs its task, and a key another program holds is logged
// while the other keys still work.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <string>

#include "harness/x11_test_display.h"
#include "platform/hot_keys.h"
#include "platform/keyboard.h"
#include "tidewatch_fixture.h"

namespace tidewatchtest {
namespace {

using testsupport::ReadFile;

constexpr std::uint8_t kVkF9 = 0x78;
constexpr std::uint8_t kVkF10 = 0x79;
// Presses that may reach the focused window before the daemon has taken the
// key: each waits until the window has it, so this bounds a daemon that
// never takes it.
constexpr int kMostPresses = 1000;

class TidewatchHotKeys : public Tidewatch {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::UseTestDisplay());
        ASSERT_TRUE(platform::SystemKeyboard().Available());
    }
    // A task run by its hot key Ctrl+Shift+`key` that appends a line to
    // the returned file.
    std::string AddHotKeyTask(const std::string& name, std::uint8_t key) {
        const std::string file = m_dir.File(name);
        CDosCommand append = Shell("echo pressed >> '" + file + "'");
        const int id = AddManualTask(name, {&append});
        CTask* task = nullptr;
        EXPECT_TRUE(m_schedule.GetTask(id, task));
        if (task == nullptr) return file;
        task->SetVirtualKeyCode(key);
        task->SetModifiers(CTask::kModControl | CTask::kModShift);
        return file;
    }
    static void PressCtrlShift(std::uint8_t key) {
        platform::Keyboard& keyboard = platform::SystemKeyboard();
        keyboard.SendVirtualKey(platform::vk::kControl, true);
        keyboard.SendVirtualKey(platform::vk::kShift, true);
        keyboard.SendVirtualKey(key, true);
        keyboard.SendVirtualKey(key, false);
        keyboard.SendVirtualKey(platform::vk::kShift, false);
        keyboard.SendVirtualKey(platform::vk::kControl, false);
        keyboard.Flush();
    }
    static int KeysOnProbe(const testsupport::FocusedProbe& focus, const std::string& name) {
        int count = 0;
        for (const std::string& key : focus.Probe().Keys()) count += key == name ? 1 : 0;
        return count;
    }
    // Presses the key until a press no longer reaches the focused probe
    // because the daemon has taken it; true when that press ran the task
    // (once).
    static bool PressUntilTaken(const testsupport::FocusedProbe& focus, std::uint8_t key,
                                const std::string& name, const std::string& file) {
        for (int press = 0; press < kMostPresses; ++press) {
            const int before = KeysOnProbe(focus, name);
            PressCtrlShift(key);
            bool ran = false;
            if (!testsupport::WaitUntil([&] {
                    ran = CountOf(ReadFile(file), "pressed") > 0;
                    return ran || KeysOnProbe(focus, name) > before;
                }))
                return false;
            if (ran) return CountOf(ReadFile(file), "pressed") == 1;
        }
        return false;
    }
};

TEST_F(TidewatchHotKeys, APressRunsTheTaskOnceAndAHeldKeyIsLogged) {
    const std::string runs = AddHotKeyTask("by hot key", kVkF9);
    AddHotKeyTask("by a taken key", kVkF10);
    platform::HotKeys other;
    std::string reason;
    ASSERT_TRUE(
        other.Register(1, kVkF10, platform::kHotKeyControl | platform::kHotKeyShift, reason))
        << reason;
    const std::string path = m_dir.File("main.tdw");
    Save(path);
    const testsupport::FocusedProbe focus("Probe Hot Key Focus");
    const std::string output = m_dir.File("daemon.txt");
    const pid_t daemon = StartTidewatch({path}, output);

    EXPECT_TRUE(PressUntilTaken(focus, kVkF9, "ctrl+shift+F9", runs)) << ReadFile(output);
    PressCtrlShift(kVkF9);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return CountOf(ReadFile(runs), "pressed") == 2; }))
        << ReadFile(output);
    const std::string log = m_dir.File("error.log");
    EXPECT_TRUE(Eventually([&] {
        return ReadFile(log).find("Error registering hotkey") != std::string::npos;
    })) << ReadFile(output);
    EXPECT_NE(ReadFile(log).find("another program holds the key"), std::string::npos)
        << ReadFile(log);
    EXPECT_EQ(CountOf(ReadFile(log), "Error registering hotkey"), 1) << ReadFile(log);

    ::kill(daemon, SIGTERM);
    EXPECT_EQ(WaitExit(daemon), 0) << ReadFile(output);
    // The daemon gave its key back when it ended.
    EXPECT_TRUE(other.Register(2, kVkF9, platform::kHotKeyControl | platform::kHotKeyShift, reason))
        << reason;
}

}  // namespace
}  // namespace tidewatchtest
