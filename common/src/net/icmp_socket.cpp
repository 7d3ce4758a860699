/*
 * Resolves a host name to one address and opens the ICMP socket for echo requests. Open first
 * tries an unprivileged datagram ICMP socket and falls back to a raw socket only when the datagram
 * one is refused for permission. m_raw records which one was opened, and Identifier depends on it:
 * the low 16 bits of the process id for a raw socket, the bound local port otherwise. Both kinds
 * are non-blocking and close-on-exec, and each asks for TTL or hop-limit reports.
 */
#include "icmp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace icmp {

namespace {

constexpr std::uint32_t kIdentifierMask = 0xFFFF;

// Results are ignored; if the option is refused, replies simply come without a TTL report.
void EnableTtlReports(int fd, bool ipv6) {
    const int on = 1;
    if (ipv6)
        setsockopt(fd, IPPROTO_IPV6, IPV6_RECVHOPLIMIT, &on, sizeof on);
    else
        setsockopt(fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
}

// Only permission errors count as refusals.
bool Refused(int error) {
    return error == EACCES || error == EPERM;
}

}  // namespace

// Numeric form only. It is empty when the conversion fails.
std::string AddressText(const sockaddr* address, socklen_t length) {
    std::array<char, NI_MAXHOST> host{};
    if (getnameinfo(address, length, host.data(), host.size(), nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return host.data();
}

bool ResolveTarget(const std::string& name, ResolvedTarget& target, std::string& error) {
    if (name.empty()) {
        error = "no host was given";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // A single socket type keeps getaddrinfo from listing each address once per type.
    hints.ai_socktype = SOCK_RAW;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (status != 0) {
        error = "cannot resolve \"" + name + "\": " + gai_strerror(status);
        return false;
    }
    // IPv4 first: the address most answers are expected on.
    const addrinfo* chosen = nullptr;
    // The first IPv4 entry wins and ends the search; otherwise the first IPv6 entry is kept. For
    // an IPv6, IPv6, IPv4 list, the IPv4 entry is chosen.
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) {
            chosen = entry;
            break;
        }
        if (entry->ai_family == AF_INET6 && !chosen) chosen = entry;
    }
    if (chosen) {
        std::memcpy(&target.address, chosen->ai_addr, chosen->ai_addrlen);
        target.length = chosen->ai_addrlen;
        target.ipv6 = chosen->ai_family == AF_INET6;
        target.text = AddressText(chosen->ai_addr, chosen->ai_addrlen);
    } else {
        error = "\"" + name + "\" has no IPv4 or IPv6 address";
    }
    // Freed on both paths, after the chosen address has been copied out.
    freeaddrinfo(found);
    return chosen != nullptr;
}

IcmpSocket::~IcmpSocket() {
    if (m_fd >= 0) close(m_fd);
}

bool IcmpSocket::Open(bool ipv6, std::string& error) {
    m_ipv6 = ipv6;
    const int family = ipv6 ? AF_INET6 : AF_INET;
    const int protocol = ipv6 ? static_cast<int>(IPPROTO_ICMPV6) : static_cast<int>(IPPROTO_ICMP);
    m_fd = socket(family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol);
    // Saved at once, because the raw-socket attempt may overwrite errno.
    const int datagramError = errno;
    // Any error other than a permission refusal is reported without trying a raw socket.
    if (m_fd < 0 && Refused(datagramError)) {
        m_fd = socket(family, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol);
        m_raw = m_fd >= 0;
    }
    if (m_fd < 0) {
        // The permission message is given only when both socket kinds were refused. Otherwise the
        // datagram socket's error is reported.
        if (Refused(datagramError) && Refused(errno))
            error =
                "this user may not send ICMP echo requests: its group is outside the sysctl "
                "net.ipv4.ping_group_range and it may not open raw sockets (CAP_NET_RAW)";
        else
            error = std::string("cannot open an ICMP socket: ") + std::strerror(datagramError);
        return false;
    }
    EnableTtlReports(m_fd, ipv6);
    return true;
}

std::uint16_t IcmpSocket::Identifier() const {
    if (m_raw)
        return static_cast<std::uint16_t>(static_cast<std::uint32_t>(getpid()) & kIdentifierMask);
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    // Returns 0 when the local address cannot be read.
    if (getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    const in_port_t port = m_ipv6 ? reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port
                                  : reinterpret_cast<const sockaddr_in*>(&local)->sin_port;
    // The port is held in network byte order.
    return ntohs(port);
}

}  // namespace icmp
