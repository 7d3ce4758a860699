// The window triggers' shared window watch on displays of the test's own: a
// desktop without a window manager (the root's children are the windows), a
// server that goes away, and one that never answers. Each case runs in a
// process of its own (CTest), so the watch opens on the display named here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/hung_x_server.h"
#include "harness/private_x_server.h"
#include "harness/x11_test_display.h"
#include "platform/diagnostics.h"
#include "scheduler/triggers/window_watch.h"
#include "support/temp_dir.h"

namespace {

using platform::WatchRead;
using sched::FindWatchedWindow;

class WindowWatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SetProblemSink([this](const std::string& text) { m_problems.push_back(text); });
    }
    void TearDown() override { platform::SetProblemSink({}); }

    int ReportsOf(const std::string& words) const {
        int count = 0;
        for (const std::string& problem : m_problems)
            if (problem.find(words) != std::string::npos) ++count;
        return count;
    }

    std::vector<std::string> m_problems;
};

// Without a window manager the root's children are the windows: one that
// comes and goes is seen both ways, under its title and a pattern, and
// checks in between ask the server nothing about it. When the server goes,
// nothing is found, and the loss is told once.
TEST_F(WindowWatchTest, FollowsTheRootsChildrenAndForgetsAServerThatWent) {
    testsupport::PrivateXServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    testsupport::ScopedEnv display("DISPLAY", server.Display());
    const std::string title = "Probe Without A Manager";
    EXPECT_EQ(FindWatchedWindow(title, false, WatchRead::Settled), kNoWindow);
    auto found = [&] { return FindWatchedWindow(title, false, WatchRead::Pending); };
    auto probe = std::make_unique<testsupport::ProbeWindow>(title);
    ASSERT_TRUE(probe->WaitForLine("ready"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return found() != kNoWindow; }));
    EXPECT_EQ(FindWatchedWindow("^Probe Without", true, WatchRead::Pending), found());
    // Checks on an unchanged desktop read no window from the server again.
    FindWatchedWindow(title, false, WatchRead::Settled);
    const unsigned long long reads = platform::WatchedWindowReads();
    for (int check = 0; check < 3; ++check) {
        EXPECT_NE(found(), kNoWindow);
        EXPECT_EQ(FindWatchedWindow("Absent", true, WatchRead::Settled), kNoWindow);
    }
    EXPECT_EQ(platform::WatchedWindowReads(), reads);
    probe.reset();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return found() == kNoWindow; }));

    probe = std::make_unique<testsupport::ProbeWindow>(title);
    ASSERT_TRUE(probe->WaitForLine("ready"));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return found() != kNoWindow; }));
    server.End();
    EXPECT_EQ(FindWatchedWindow(title, false, WatchRead::Settled), kNoWindow);
    EXPECT_EQ(FindWatchedWindow(title, false, WatchRead::Pending), kNoWindow);
    EXPECT_EQ(ReportsOf("lost the X display"), 1);
    EXPECT_EQ(m_problems.size(), 1u) << m_problems.back();
}

// A server that takes the connection and never answers holds no check past
// the connection limit, and is asked again only after the retry interval.
TEST_F(WindowWatchTest, AServerThatNeverAnswersIsAskedOnceAndToldOnce) {
    testsupport::HungXServer server;
    ASSERT_FALSE(server.Display().empty());
    testsupport::ScopedEnv display("DISPLAY", server.Display());
    EXPECT_EQ(FindWatchedWindow("Anything", false, WatchRead::Settled), kNoWindow);
    EXPECT_EQ(FindWatchedWindow("Anything", true, WatchRead::Pending), kNoWindow);
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(ReportsOf("see no windows"), 1);
    EXPECT_EQ(m_problems.size(), 1u) << m_problems.back();
}

}  // namespace
