#include "harness/private_x_server.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <vector>

#include "harness/x11_test_display.h"

extern char** environ;

namespace testsupport {
namespace {

constexpr int kStartAttempts = 3;

}  // namespace

PrivateXServer::PrivateXServer() {
    // Two servers starting at once may both be told the same free display;
    // the one that lost answers nobody, and the display's socket belongs to
    // another test's server that may end at any moment. Start again until
    // the socket is our own server's.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        Start();
        if (m_display.empty() || ListensOnItsDisplay()) return;
        End();
    }
}

void PrivateXServer::Stop() const {
    if (m_pid > 0) kill(m_pid, SIGSTOP);
}

void PrivateXServer::End() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGCONT);
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

void PrivateXServer::Start() {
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
    WaitUntil([&] {
        std::ifstream in(fdFile);
        int number = -1;
        if (!(in >> number)) return false;
        m_display = ":" + std::to_string(number);
        return true;
    });
}

// The process at the other end of the display's socket is ours.
bool PrivateXServer::ListensOnItsDisplay() const {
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

}  // namespace testsupport
