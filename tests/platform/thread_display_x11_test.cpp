// A thread pointed at a display of its own: its X calls and the programs it
// starts use that display, while the other threads keep the process's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>

#include "harness/x11_test_display.h"
#include "platform/display.h"
#include "platform/processes.h"
#include "platform/thread_display.h"
#include "support/temp_dir.h"

namespace {

// A display number no server has.
constexpr char kAbsentDisplay[] = ":4077";

// The DISPLAY a program started now by this thread sees.
std::string DisplaySeenByAChild(const testsupport::TempDir& dir, const std::string& name) {
    const std::string out = dir.File(name);
    int error = 0;
    const pid_t pid = platform::SpawnProcess(
        {"/bin/sh", {"sh", "-c", "printf %s \"$DISPLAY\" > '" + out + "'"}, "", false}, error);
    EXPECT_GE(pid, 0) << error;
    EXPECT_EQ(platform::WaitForChild(pid), 0);
    return testsupport::ReadFile(out);
}

TEST(ThreadDisplay, OnlyTheThreadThatSetItUsesIt) {
    ASSERT_TRUE(testsupport::UseTestDisplay());
    const std::string processDisplay = std::getenv("DISPLAY");
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::DisplayAvailable());

    std::promise<void> pointed, checked;
    auto worker = std::async(std::launch::async, [&] {
        struct Seen {
            std::string childInside, childAfter;
            bool availableInside, availableAfter;
        } seen{};
        {
            const platform::ScopedThreadDisplay own(kAbsentDisplay);
            pointed.set_value();
            checked.get_future().wait();
            seen.childInside = DisplaySeenByAChild(dir, "worker-inside");
            seen.availableInside = platform::DisplayAvailable();
        }
        seen.childAfter = DisplaySeenByAChild(dir, "worker-after");
        seen.availableAfter = platform::DisplayAvailable();
        return seen;
    });
    // While the worker has its own display, this thread keeps the process's.
    pointed.get_future().wait();
    EXPECT_EQ(DisplaySeenByAChild(dir, "main"), processDisplay);
    EXPECT_TRUE(platform::DisplayAvailable());
    EXPECT_FALSE(platform::ThreadDisplay().has_value());
    checked.set_value();

    const auto seen = worker.get();
    EXPECT_EQ(seen.childInside, kAbsentDisplay);
    EXPECT_FALSE(seen.availableInside);
    EXPECT_EQ(seen.childAfter, processDisplay);
    EXPECT_TRUE(seen.availableAfter);
    EXPECT_EQ(std::getenv("DISPLAY"), processDisplay);
}

}  // namespace
