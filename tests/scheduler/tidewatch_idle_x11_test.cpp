// tidewatch and the idle trigger on the test X server, whose screen-saver
// extension counts the time since the last input: the task runs once after
// the idle time, not again while no input comes, and again once an input
// through XTest has started a new idle period.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <optional>
#include <string>

#include "harness/x11_test_display.h"
#include "platform/desktop_facts.h"
#include "platform/keyboard.h"
#include "scheduler/triggers/event_triggers.h"
#include "tidewatch_fixture.h"

namespace tidewatchtest {
namespace {

using testsupport::ReadFile;

constexpr int kIdleSeconds = 2;
constexpr std::uint64_t kMsPerSecond = 1000;

// A key press and release through XTest: input, as the server counts it.
bool TouchInput() {
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    const bool sent = keyboard.SendVirtualKey(platform::vk::kShift, true) &&
                      keyboard.SendVirtualKey(platform::vk::kShift, false);
    keyboard.Flush();
    return sent;
}

// The server's time since the last input, in milliseconds; 0 when it cannot tell.
std::uint64_t ServerIdleMs() {
    std::string reason;
    return platform::UserIdleTime(reason).value_or(0);
}

TEST_F(Tidewatch, AnIdleTriggerRunsItsTaskOncePerIdlePeriod) {
    ASSERT_TRUE(testsupport::UseTestDisplay());
    ASSERT_TRUE(platform::SystemKeyboard().Available());
    CIdleTrigger idle;
    idle.SetIdleSeconds(kIdleSeconds);
    const std::string runs = m_dir.File("idle runs");
    AddTask("When idle", idle, {Shell("echo idle >> '" + runs + "'")});
    const std::string ticks = AddTickingTask();
    const std::string path = m_dir.File("main.tdw");
    Save(path);
    const std::string output = m_dir.File("daemon.txt");
    ASSERT_TRUE(TouchInput());
    const pid_t daemon = StartTidewatch({path}, output);
    const auto idleRuns = [&] { return CountOf(ReadFile(runs), "idle"); };

    EXPECT_TRUE(Eventually([&] { return idleRuns() == 1; })) << ReadFile(output);
    // Still idle, for twice the idle time, while the daemon went on checking.
    const int ticksAfterRun = CountOf(ReadFile(ticks), "tick");
    EXPECT_TRUE(Eventually([&] {
        return ServerIdleMs() >= 2 * kIdleSeconds * kMsPerSecond &&
               CountOf(ReadFile(ticks), "tick") >= ticksAfterRun + 2;
    }));
    EXPECT_EQ(idleRuns(), 1) << ReadFile(output);

    const std::uint64_t idleBeforeInput = ServerIdleMs();
    ASSERT_TRUE(TouchInput());
    EXPECT_TRUE(Eventually([&] { return ServerIdleMs() < idleBeforeInput; }));
    EXPECT_TRUE(Eventually([&] { return idleRuns() == 2; })) << ReadFile(output);

    ::kill(daemon, SIGTERM);
    EXPECT_EQ(WaitExit(daemon), 0) << ReadFile(output);
    EXPECT_EQ(ReadFile(m_dir.File("error.log")).find("idle time"), std::string::npos)
        << ReadFile(m_dir.File("error.log"));
}

}  // namespace
}  // namespace tidewatchtest
