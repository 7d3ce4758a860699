/*
 * Thin POSIX wrappers for TCP sockets: they connect to a named host, listen on an IPv4 address,
 * wait for input with a timeout and an optional stop event, send whole buffers, shut down a
 * connection gracefully and name either end of a socket. Failures come back as -1, false, 0 or an
 * empty string, and where an error out-parameter is given it holds an errno value. Sockets are
 * opened with close-on-exec. CloseSocket sets its handle back to -1, and the connect loop relies
 * on that to tell an open socket from a closed one. Split turns an address into text for PeerName,
 * SockName, HostOf and PeerHost.
 */
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {
namespace {

// The address and port of an IPv4 or IPv6 socket address.
bool Split(const sockaddr* address, std::string& host, std::uint16_t& port) {
    // Zeroed so that host is empty text if inet_ntop fails; INET6_ADDRSTRLEN is large enough for
    // either family.
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    } else {
        // Any other family, such as a Unix socket, leaves host and port untouched and reports
        // failure.
        return false;
    }
    host = text;
    return true;
}

std::string Describe(const sockaddr_storage& address) {
    std::string host;
    std::uint16_t port = 0;
    if (!Split(reinterpret_cast<const sockaddr*>(&address), host, port)) return {};
    return host + ":" + std::to_string(port);
}

}  // namespace

int ConnectTcp(const std::string& host, std::uint16_t port, int& error) {
    addrinfo hints{};
    // AF_UNSPEC lets the resolver return both IPv4 and IPv6 candidates, and they are tried in the
    // order it returns them.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        // Any resolver failure is reported as EHOSTUNREACH instead of the getaddrinfo code.
        error = EHOSTUNREACH;
        return -1;
    }
    int socket = -1;
    error = ECONNREFUSED;
    // The loop stops at the first connected socket. A failed connect closes the socket, and
    // CloseSocket sets it back to -1, so the next candidate is tried. On total failure, error
    // holds the errno of the last attempt.
    for (const addrinfo* a = found; a != nullptr && socket < 0; a = a->ai_next) {
        socket = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (socket < 0) {
            error = errno;
            continue;
        }
        if (::connect(socket, a->ai_addr, a->ai_addrlen) != 0) {
            error = errno;
            CloseSocket(socket);
        }
    }
    ::freeaddrinfo(found);
    if (socket >= 0) {
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        error = 0;
    }
    return socket;
}

int ListenTcp(const std::string& address, std::uint16_t port, int backlog, int& error) {
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1) {
        error = EINVAL;
        return -1;
    }
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        error = errno;
        return -1;
    }
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Port 0 asks the kernel for a free port, and LocalPort can read back the one it chose.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0 ||
        ::listen(socket, backlog) != 0) {
        error = errno;
        CloseSocket(socket);
        return -1;
    }
    error = 0;
    return socket;
}

// Reads the port through an IPv4 address, matching ListenTcp; returns 0 when getsockname fails.
std::uint16_t LocalPort(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

WaitResult WaitReadable(int socket, int timeoutMs, const Event* stop) {
    // The second entry watches the stop event. poll ignores a negative descriptor, so with no
    // event only the socket counts. A timeoutMs of -1 waits without limit.
    pollfd pollers[2] = {{socket, POLLIN, 0}, {stop != nullptr ? stop->Fd() : -1, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(pollers, 2, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return WaitResult::Failed;
        if (ready == 0) return WaitResult::TimedOut;
        // A stop wins over data that is ready at the same moment.
        if (pollers[1].revents != 0) return WaitResult::Stopped;
        // POLLNVAL means the descriptor is not open, which counts as a failure rather than
        // readiness.
        if ((pollers[0].revents & POLLNVAL) != 0) return WaitResult::Failed;
        return WaitResult::Ready;  // data, or an end of stream that a read will see
    }
}

bool SendAll(int socket, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
        const ssize_t sent = ::send(socket, p, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        // A send of zero bytes counts as failure, which keeps the loop from spinning.
        if (sent <= 0) return false;
        p += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

std::string PeerName(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    return Describe(address);
}

std::string SockName(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    return Describe(address);
}

void FinishSending(int socket, int limitMs, const Event* stop) {
    ::shutdown(socket, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    char discard[1024];
    // limitMs bounds the whole drain, not each wait. Draining ends at the deadline, on a stop, at
    // the peer's end of stream, on an error, or after kMaxDrainBytes, whichever comes first.
    for (std::size_t drained = 0; drained < kMaxDrainBytes;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 ||
            WaitReadable(socket, static_cast<int>(left.count()), stop) != WaitResult::Ready)
            return;
        // MSG_DONTWAIT keeps this read from blocking. A result of 0 means the peer closed its
        // side, which ends the drain.
        const ssize_t received = ::recv(socket, discard, sizeof discard, MSG_DONTWAIT);
        if (received <= 0) return;
        drained += static_cast<std::size_t>(received);
    }
}

std::string HostOf(const sockaddr* address) {
    std::string host;
    std::uint16_t port = 0;
    // A null address or an unknown family gives an empty host.
    return address && Split(address, host, port) ? host : std::string();
}

std::string PeerHost(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    return HostOf(reinterpret_cast<const sockaddr*>(&address));
}

// Closing a handle that is already -1 does nothing, and the handle is -1 afterwards in both cases.
void CloseSocket(int& socket) {
    if (socket >= 0) ::close(socket);
    socket = -1;
}

}  // namespace platform
