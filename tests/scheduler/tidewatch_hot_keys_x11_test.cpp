// tidewatch and the tasks' hot keys on the test X server: a key pressed
// through XTest runs its task, and a key another program holds is logged
// while the other keys still work.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <functional>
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
constexpr std::uint8_t kVkF11 = 0x7A;
// How long a paused schedule is watched for runs: several periods of the
// ticking task, so that a schedule still running would show it.
constexpr std::chrono::seconds kPausedWatch{3};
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
    // because the daemon has taken it; true when that press made `done`
    // true.
    static bool PressUntilTaken(const testsupport::FocusedProbe& focus, std::uint8_t key,
                                const std::string& name, const std::function<bool()>& done) {
        for (int press = 0; press < kMostPresses; ++press) {
            const int before = KeysOnProbe(focus, name);
            PressCtrlShift(key);
            bool taken = false;
            if (!testsupport::WaitUntil([&] {
                    taken = done();
                    return taken || KeysOnProbe(focus, name) > before;
                }))
                return false;
            if (taken) return true;
        }
        return false;
    }
    // The same for a task's key: true when that press ran the task (once).
    static bool PressUntilTaken(const testsupport::FocusedProbe& focus, std::uint8_t key,
                                const std::string& name, const std::string& file) {
        return PressUntilTaken(focus, key, name,
                               [&] { return CountOf(ReadFile(file), "pressed") > 0; }) &&
               CountOf(ReadFile(file), "pressed") == 1;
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

// The lines of the daemon's output between the first line holding `from`
// and the next line holding `to`.
std::string Between(const std::string& output, const std::string& from, const std::string& to) {
    const std::size_t start = output.find(from);
    if (start == std::string::npos) return "";
    const std::size_t end = output.find(to, start);
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST_F(TidewatchHotKeys, TheScheduleKeyPausesTheScheduleAndASecondPressResumesIt) {
    const std::string ticks = AddTickingTask();
    m_schedule.SetVirtualKeyCode(kVkF11);
    m_schedule.SetModifiers(CTask::kModControl | CTask::kModShift);
    const std::string path = m_dir.File("main.tdw");
    Save(path);
    const testsupport::FocusedProbe focus("Probe Schedule Key Focus");
    const std::string output = m_dir.File("daemon.txt");
    const pid_t daemon = StartTidewatch({path}, output);
    ASSERT_TRUE(Eventually([&] { return CountOf(ReadFile(ticks), "tick") > 0; }))
        << ReadFile(output);

    const std::string paused = "Schedule paused by its hot key";
    EXPECT_TRUE(PressUntilTaken(focus, kVkF11, "ctrl+shift+F11", [&] {
        return ReadFile(output).find(paused) != std::string::npos;
    })) << ReadFile(output);
    // Only gives a schedule that still runs the time to show it: the loop
    // both starts tasks and takes the key, so its output is in order.
    std::this_thread::sleep_for(kPausedWatch);
    const std::string resumed = "Schedule running again by its hot key";
    PressCtrlShift(kVkF11);
    EXPECT_TRUE(Says(output, resumed)) << ReadFile(output);
    EXPECT_EQ(CountOf(Between(ReadFile(output), paused, resumed), "Starting task"), 0)
        << ReadFile(output);
    const int ticksAtResume = CountOf(ReadFile(ticks), "tick");
    EXPECT_TRUE(Eventually([&] { return CountOf(ReadFile(ticks), "tick") > ticksAtResume; }))
        << ReadFile(output);

    ::kill(daemon, SIGTERM);
    EXPECT_EQ(WaitExit(daemon), 0) << ReadFile(output);
}

TEST_F(TidewatchHotKeys, AScheduleKeyHeldByAnotherProgramIsLoggedOnce) {
    platform::HotKeys other;
    std::string reason;
    ASSERT_TRUE(
        other.Register(1, kVkF11, platform::kHotKeyControl | platform::kHotKeyShift, reason))
        << reason;
    const std::string ticks = AddTickingTask();
    m_schedule.SetVirtualKeyCode(kVkF11);
    m_schedule.SetModifiers(CTask::kModControl | CTask::kModShift);
    const std::string path = m_dir.File("main.tdw");
    Save(path);
    const std::string output = m_dir.File("daemon.txt");
    const pid_t daemon = StartTidewatch({path}, output);
    const std::string log = m_dir.File("error.log");
    EXPECT_TRUE(Eventually([&] {
        return ReadFile(log).find(
                   "Error registering hotkey Ctrl+Shift+F11 of the schedule: "
                   "another program holds the key") != std::string::npos;
    })) << ReadFile(log);
    // Later passes do not ask again.
    const int ticksNow = CountOf(ReadFile(ticks), "tick");
    EXPECT_TRUE(Eventually([&] { return CountOf(ReadFile(ticks), "tick") > ticksNow + 1; }));
    EXPECT_EQ(CountOf(ReadFile(log), "Error registering hotkey"), 1) << ReadFile(log);

    ::kill(daemon, SIGTERM);
    EXPECT_EQ(WaitExit(daemon), 0) << ReadFile(output);
}

}  // namespace
}  // namespace tidewatchtest
