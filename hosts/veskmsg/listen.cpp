/*
 * Prints the UDP datagrams sent to a port. OpenListener binds a dual-stack IPv6 socket or falls
 * back to IPv4. ListenForMessages announces the bound port and polls in short slices, so a stop
 * request ends the loop. PrintWaiting drains every waiting datagram without blocking and prefixes
 * each with its sender's address.
 */
#include "listen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/notecaster_link.h"
#include "platform/stop_request.h"

namespace {

constexpr int kExitFailed = 1;
// How often the wait looks at the stop flag.
constexpr int kWaitSliceMs = 200;

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// A socket on every address: dual-stack IPv6, else IPv4 only.
int OpenListener(std::uint16_t port, std::string& error) {
    int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        // Clearing IPV6_V6ONLY lets IPv4 senders reach this socket as mapped addresses; the result
        // is not checked, so the system default applies if it fails.
        const int off = 0;
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_port = htons(port);
        any.sin6_addr = in6addr_any;
        if (bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0) return fd;
        close(fd);
    }
    // Reached when an IPv6 socket cannot be made or bound; then only IPv4 senders are heard.
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(port);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0) return fd;
    // errno is read here, before close can change it.
    error = "cannot listen on port " + std::to_string(port) + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
}

std::uint16_t BoundPort(int fd) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    // With port 0 the kernel picks the port, so it is read back here; 0 means getsockname failed.
    return ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&local)->sin_port);
}

// The sender's address, IPv4 ones without their IPv6 mapping.
std::string SenderText(const sockaddr_storage& from) {
    char text[INET6_ADDRSTRLEN] = {};
    if (from.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&from)->sin_addr, text,
                  sizeof text);
        return text;
    }
    const in6_addr& address = reinterpret_cast<const sockaddr_in6*>(&from)->sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&address))
        inet_ntop(AF_INET, &address.s6_addr[12], text, sizeof text);
    else
        inet_ntop(AF_INET6, &address, text, sizeof text);
    return text;
}

void PrintWaiting(int fd, std::vector<char>& buffer) {
    for (;;) {
        sockaddr_storage from{};
        socklen_t length = sizeof from;
        const ssize_t got = recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        // EAGAIN (nothing left) or any other error returns to the poll loop.
        if (got < 0) return;
        Say(SenderText(from) + ": " + DatagramAsLine(buffer.data(), static_cast<std::size_t>(got)));
    }
}

}  // namespace

int ListenForMessages(std::uint16_t port) {
    std::string error;
    const int fd = OpenListener(port, error);
    if (fd < 0) {
        Say(error);
        return kExitFailed;
    }
    Say("listening on port " + std::to_string(BoundPort(fd)));
    // Sized one past kMaxDatagramBytes; recvfrom cuts a longer datagram to this size and drops the
    // rest.
    std::vector<char> buffer(kMaxDatagramBytes + 1);
    while (!platform::StopRequested()) {
        pollfd ready{fd, POLLIN, 0};
        // A timeout or an interrupted poll returns 0 or -1, and the loop checks the stop flag
        // again.
        if (poll(&ready, 1, kWaitSliceMs) > 0) PrintWaiting(fd, buffer);
    }
    close(fd);
    return 0;
}
