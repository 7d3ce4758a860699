// An X server that does not answer, at connection or later, never holds a
// call for longer than the backend's limit, and a stop request ends the wait
// sooner: the calls fail as without a display, and the reason is reported.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "harness/hung_x_server.h"
#include "harness/x11_test_display.h"
#include "platform/diagnostics.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/stop_request.h"
#include "platform/window_control.h"
#include "support/temp_dir.h"

extern char** environ;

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

// A private Xvfb, stopped with SIGSTOP once the connection is made.
class PrivateXServer {
  public:
    PrivateXServer() {
        // Two servers starting at once may both be told the same free
        // display; the one that lost answers nobody, and the display's
        // socket belongs to another test's server that may end at any
        // moment. Start again until the socket is our own server's.
        for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
            Start();
            if (m_display.empty() || ListensOnItsDisplay()) return;
            End();
        }
    }
    ~PrivateXServer() { End(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& Display() const { return m_display; }
    void Stop() const { kill(m_pid, SIGSTOP); }

  private:
    static constexpr int kStartAttempts = 3;

    void Start() {
        const std::string fdFile = m_dir.File("display");
        std::remove(fdFile.c_str());
        m_display.clear();
        // -noreset: without it the server resets whenever its last client
        // leaves, and a connection made during the reset is closed.
        std::vector<std::string> args = {
            "/bin/sh", "-c", "exec Xvfb -displayfd 3 -nolisten tcp -noreset 3>'" + fdFile + "'"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0) m_pid = -1;
        testsupport::WaitUntil([&] {
            std::ifstream in(fdFile);
            int number = -1;
            if (!(in >> number)) return false;
            m_display = ":" + std::to_string(number);
            return true;
        });
    }

    // The process at the other end of the display's socket is ours.
    bool ListensOnItsDisplay() const {
        const std::string path = "/tmp/.X11-unix/X" + m_display.substr(1);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return false;
        path.copy(address.sun_path, path.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        ucred peer{};
        socklen_t length = sizeof peer;
        const bool ours =
            connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid == m_pid;
        close(fd);
        return ours;
    }

    void End() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGCONT);
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    testsupport::TempDir m_dir;
    pid_t m_pid = -1;
    std::string m_display;
};

TEST_F(HungDisplay, AServerThatStopsAnsweringIsGivenUpAtTheFirstCallThatWaits) {
    PrivateXServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    testsupport::ScopedEnv display("DISPLAY", server.Display());
    ASSERT_TRUE(platform::DisplayAvailable())
        << server.Display() << ": " << (m_problems.empty() ? "" : m_problems[0]);
    server.Stop();
    ExpectEveryCallFails();
    EXPECT_TRUE(Reported("did not answer within")) << (m_problems.empty() ? "" : m_problems[0]);
}

}  // namespace
