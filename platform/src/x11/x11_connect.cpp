// Opening a connection to an X server within limits. xcb_connect waits for
// the server's answer without a limit, so the server is first asked once on a
// socket of our own (a bare connection request, no authorisation): a server
// that is alive answers at once, accepting or refusing; a stopped or hung one
// never does, and then xcb_connect is not called at all.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "x11_connection.h"

namespace platform::x11 {
namespace {

using std::chrono::steady_clock;

constexpr int kFirstTcpPort = 6000;
constexpr char kSocketDirectory[] = "/tmp/.X11-unix/X";

// The first part of a connection request (byte order, protocol 11.0, no
// authorisation), as the server expects it before it answers.
constexpr unsigned char kConnectionRequest[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class Socket {
  public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return m_fd; }

  private:
    int m_fd;
};

// Connects without blocking past the deadline; -1 when it fails.
int ConnectBounded(int family, const sockaddr* address, socklen_t length,
                   steady_clock::time_point deadline) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, address, length) == 0) return fd;
    if (errno == EINPROGRESS) {
        // Writable once connected; a refused connection shows as an error.
        pollfd p{fd, POLLOUT, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
        int error = 0;
        socklen_t size = sizeof error;
        if (left.count() > 0 && ::poll(&p, 1, static_cast<int>(left.count())) == 1 &&
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
            return fd;
    }
    ::close(fd);
    return -1;
}

int ConnectLocal(int displayNumber, steady_clock::time_point deadline) {
    const std::string path = kSocketDirectory + std::to_string(displayNumber);
    // As XCB does on Linux: the abstract socket first, then the file.
    for (bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;
        if (path.size() + offset >= sizeof address.sun_path) return -1;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                   path.size() + (abstract ? 0 : 1));
        const int fd =
            ConnectBounded(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, deadline);
        if (fd >= 0) return fd;
    }
    return -1;
}

int ConnectTcp(const std::string& host, int displayNumber, steady_clock::time_point deadline) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(kFirstTcpPort + displayNumber);
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next)
        fd = ConnectBounded(a->ai_family, a->ai_addr, a->ai_addrlen, deadline);
    ::freeaddrinfo(found);
    return fd;
}

// Whether the server answers a connection request in time; the reason when not.
bool ServerAnswers(const std::string& display, std::string& reason) {
    char* host = nullptr;
    int displayNumber = 0;
    if (!xcb_parse_display(display.empty() ? nullptr : display.c_str(), &host, &displayNumber,
                           nullptr)) {
        reason = "the display name cannot be read";
        return false;
    }
    const std::string hostName = host ? host : "";
    std::free(host);
    const auto deadline = steady_clock::now() + kServerAnswerLimit;
    const bool local = hostName.empty() || hostName == "unix";
    Socket socket(local ? ConnectLocal(displayNumber, deadline)
                        : ConnectTcp(hostName, displayNumber, deadline));
    if (socket.Fd() < 0) {
        reason = "nothing listens there";
        return false;
    }
    if (::send(socket.Fd(), kConnectionRequest, sizeof kConnectionRequest, MSG_NOSIGNAL) !=
        static_cast<ssize_t>(sizeof kConnectionRequest)) {
        reason = "the server closed the connection";
        return false;
    }
    switch (AwaitReadable(socket.Fd(), deadline)) {
        case WaitEnd::Answered:
            return true;
        case WaitEnd::Stopped:
            reason = "stopped while waiting for the server";
            return false;
        case WaitEnd::TimedOut:
            reason = "the server did not answer within " +
                     std::to_string(kServerAnswerLimit.count()) + " ms";
            return false;
        case WaitEnd::Broken:
            break;
    }
    reason = "the server closed the connection";
    return false;
}

}  // namespace

xcb_connection_t* ConnectWithinLimits(const std::string& display, int* screen,
                                      std::string& reason) {
    if (const char* missing = nullptr; !XcbAvailable(&missing)) {
        reason = std::string("the X11 client libraries cannot be loaded (") + missing + ")";
        return nullptr;
    }
    if (!ServerAnswers(display, reason)) return nullptr;
    xcb_connection_t* xcb = xcb_connect(display.empty() ? nullptr : display.c_str(), screen);
    if (xcb_connection_has_error(xcb)) {
        xcb_disconnect(xcb);
        reason = "the server refused the connection";
        return nullptr;
    }
    return xcb;
}

}  // namespace platform::x11
