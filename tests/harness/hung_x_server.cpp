/*
 * Stands in for an X server that accepts connections but never replies, and bounds how long a test
 * waits for a child process. The constructor binds the first free abstract socket among a run of
 * display numbers, opens a wake pipe and starts Serve on its own thread. Serve polls the pipe, the
 * listener and every accepted client; each client counts once, on its first successful read,
 * raising m_connections and running the callback on that thread. The destructor writes to the pipe
 * to end the loop and joins before closing descriptors.
 */
#include "harness/hung_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <vector>

namespace testsupport {
namespace {

constexpr int kFirstDisplay = 4100;
constexpr int kDisplaysTried = 200;
constexpr std::chrono::seconds kChildLimit{120};
constexpr std::chrono::milliseconds kChildLook{10};

// Binds the abstract socket X clients try first for display `number`.
int BindDisplaySocket(int number) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    // sun_path[0] stays zero from the value initialisation, which puts the name in the abstract
    // namespace rather than on disk.
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    // The length covers only the leading NUL and the name, since abstract names match byte for
    // byte; e.g. "/tmp/.X11-unix/X4100" is 20 bytes, so length is the offset plus 21.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        ::listen(fd, 16) == 0)
        return fd;
    ::close(fd);
    return -1;
}

}  // namespace

HungXServer::HungXServer(std::function<void()> onConnection)
    : m_onConnection(std::move(onConnection)) {
    // The loop stops at the first display that binds because the condition checks m_listener.
    for (int n = kFirstDisplay; n < kFirstDisplay + kDisplaysTried && m_listener < 0; ++n) {
        m_listener = BindDisplaySocket(n);
        if (m_listener >= 0) m_display = ":" + std::to_string(n);
    }
    // Without a listener or pipe no thread starts, so the destructor skips the wake write and
    // join.
    if (m_listener < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) return;
    m_thread = std::thread([this] { Serve(); });
}

HungXServer::~HungXServer() {
    if (m_thread.joinable()) {
        const char stop = 's';
        (void)!::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
    // Closing comes after the join, so Serve never polls a closed descriptor.
    for (int fd : {m_listener, m_wake[0], m_wake[1]})
        if (fd >= 0) ::close(fd);
}

// Takes connections and reads what clients send; never answers.
void HungXServer::Serve() {
    struct Client {
        int fd;
        bool heard;
    };
    std::vector<Client> clients;
    for (;;) {
        // The list is rebuilt each pass; clients are never removed, so entry i+2 always matches
        // clients[i].
        std::vector<pollfd> fds = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) clients.push_back({client, false});
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[256];
            Client& client = clients[i - 2];
            // Reads drain what the client sent so it stops polling readable; end of stream or
            // error counts nothing, and only a client's first successful read is counted.
            if (::read(client.fd, buffer, sizeof buffer) <= 0 || client.heard) continue;
            client.heard = true;
            ++m_connections;
            if (m_onConnection) m_onConnection();
        }
    }
    for (const Client& c : clients) ::close(c.fd);
}

// Checks every kChildLook until kChildLimit; on timeout the child is killed and reaped, so no
// zombie is left behind.
std::optional<int> WaitChildWithin(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + kChildLimit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(kChildLook);
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A death by signal maps as a shell reports it: SIGKILL (9) gives 137.
    return 128 + WTERMSIG(status);
}

}  // namespace testsupport
