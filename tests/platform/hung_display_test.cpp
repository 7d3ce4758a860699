// An X server that does not answer, at connection or later, never holds a
// call for longer than the backend's limit, and a stop request ends the wait
// sooner: the calls fail as without a display, and the reason is reported.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "harness/hung_x_server.h"
#include "harness/private_x_server.h"
#include "harness/x11_test_display.h"
#include "platform/diagnostics.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/stop_request.h"
#include "platform/window_control.h"
#include "support/temp_dir.h"

namespace {

class HungDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ClearStopRequest();
        platform::SetProblemSink([this](const std::string& text) { m_problems.push_back(text); });
    }
    void TearDown() override {
        platform::SetProblemSink({});
        platform::ClearStopRequest();
    }

    // Every call that talks to the server fails as without a display; the
    // first one that waits for an answer finds out.
    static void ExpectEveryCallFails() {
        EXPECT_TRUE(platform::ListTopLevelWindows().empty());
        EXPECT_EQ(platform::ActiveWindow(), kNoWindow);
        EXPECT_FALSE(platform::ActivateWindow(12345));
        EXPECT_FALSE(platform::SystemTrayExists());
        EXPECT_FALSE(platform::SystemKeyboard().TypeCharacter(U'a'));
        EXPECT_FALSE(platform::SendButton(1, true));
        EXPECT_FALSE(platform::PointerPosition().has_value());
        EXPECT_FALSE(platform::DisplayAvailable());
    }

    bool Reported(const std::string& words) const {
        for (const std::string& p : m_problems)
            if (p.find(words) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> m_problems;
};

TEST_F(HungDisplay, AServerThatNeverAcceptsIsGivenUpWithTheReason) {
    testsupport::HungXServer server;
    ASSERT_FALSE(server.Display().empty());
    testsupport::ScopedEnv display("DISPLAY", server.Display());
    ExpectEveryCallFails();
    EXPECT_EQ(server.Connections(), 1) << "asked once, then known to be gone";
    EXPECT_TRUE(Reported("did not answer within")) << (m_problems.empty() ? "" : m_problems[0]);
}

TEST_F(HungDisplay, AStopRequestEndsTheWaitForTheServer) {
    testsupport::HungXServer server([] { platform::RequestStop(); });
    ASSERT_FALSE(server.Display().empty());
    testsupport::ScopedEnv display("DISPLAY", server.Display());
    EXPECT_FALSE(platform::DisplayAvailable());
    EXPECT_TRUE(Reported("stopped while waiting")) << (m_problems.empty() ? "" : m_problems[0]);
}

TEST_F(HungDisplay, AServerThatStopsAnsweringIsGivenUpAtTheFirstCallThatWaits) {
    testsupport::PrivateXServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    testsupport::ScopedEnv display("DISPLAY", server.Display());
    ASSERT_TRUE(platform::DisplayAvailable())
        << server.Display() << ": " << (m_problems.empty() ? "" : m_problems[0]);
    server.Stop();
    ExpectEveryCallFails();
    EXPECT_TRUE(Reported("did not answer within")) << (m_problems.empty() ? "" : m_problems[0]);
}

// A daemon outlives X sessions: once the interval has passed it connects to
// the server that took the display's place, keys included; a macro run (no
// interval) keeps the display given up.
TEST_F(HungDisplay, ALostDisplayIsTriedAgainOnlyWhenAnIntervalIsSet) {
    for (const bool daemon : {false, true}) {
        SCOPED_TRACE(daemon ? "daemon" : "macro run");
        platform::SetDisplayReconnectInterval(std::chrono::milliseconds(daemon ? 50 : 0));
        auto first = std::make_unique<testsupport::PrivateXServer>();
        ASSERT_FALSE(first->Display().empty()) << "Xvfb did not start";
        testsupport::ScopedEnv firstDisplay("DISPLAY", first->Display());
        ASSERT_TRUE(platform::DisplayAvailable());
        EXPECT_TRUE(platform::SystemKeyboard().TypeCharacter(U'\u00e9'));
        first.reset();
        EXPECT_TRUE(platform::ListTopLevelWindows().empty()) << "the loss is noticed";
        EXPECT_FALSE(platform::DisplayAvailable());

        testsupport::PrivateXServer second;
        ASSERT_FALSE(second.Display().empty()) << "Xvfb did not start";
        testsupport::ScopedEnv secondDisplay("DISPLAY", second.Display());
        if (!daemon) {
            EXPECT_FALSE(platform::DisplayAvailable());
            continue;
        }
        EXPECT_TRUE(testsupport::WaitUntil([] { return platform::DisplayAvailable(); }));
        EXPECT_TRUE(platform::SystemKeyboard().TypeCharacter(U'\u00e9'));
        EXPECT_TRUE(Reported("Connected to the X display again"));
    }
}

}  // namespace
