#include "common/ping.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "common/icmp_echo.h"
#include "icmp_socket.h"
#include "platform/stop_request.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often the wait for an answer looks at the stop flag.
constexpr int kWaitSliceMs = 100;
// Room for the largest datagram a reply can be and its ancillary data.
constexpr std::size_t kReceiveBytes = 65536;
constexpr std::size_t kControlBytes = 256;

std::atomic<std::uint16_t> g_nextSequence{1};

struct Received {
    icmp::EchoReply echo;
    std::string from;
    int ttl = -1;
};

// The TTL (IPv4) or hop limit (IPv6) from the ancillary data, or -1.
int TtlFromControl(msghdr& message) {
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item)) {
        const bool isTtl = (item->cmsg_level == IPPROTO_IP && item->cmsg_type == IP_TTL) ||
                           (item->cmsg_level == IPPROTO_IPV6 && item->cmsg_type == IPV6_HOPLIMIT);
        if (!isTtl || item->cmsg_len < CMSG_LEN(sizeof(int))) continue;
        int value = -1;
        std::memcpy(&value, CMSG_DATA(item), sizeof value);
        return value;
    }
    return -1;
}

// Reads one datagram; 1 for an echo reply, 0 for something else, -1 when
// nothing more is waiting or the socket failed (errno tells).
int ReceiveOne(const icmp::IcmpSocket& socket, bool ipv6, std::vector<std::uint8_t>& buffer,
               Received& received) {
    sockaddr_storage from{};
    iovec part{buffer.data(), buffer.size()};
    std::array<char, kControlBytes> control{};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    const ssize_t got = recvmsg(socket.Fd(), &message, 0);
    if (got < 0) return -1;
    const bool withIpHeader = socket.Raw() && !ipv6;
    if (!icmp::ParseEchoReply(buffer.data(), static_cast<std::size_t>(got), ipv6, withIpHeader,
                              received.echo))
        return 0;
    received.from =
        icmp::AddressText(reinterpret_cast<const sockaddr*>(&from), message.msg_namelen);
    received.ttl = TtlFromControl(message);
    if (received.ttl < 0) received.ttl = received.echo.ttl;
    return 1;
}

struct Expected {
    const icmp::IcmpSocket& socket;
    const icmp::ResolvedTarget& target;
    std::uint16_t identifier;
    std::uint16_t sequence;
};

bool Matches(const Received& received, const Expected& expected) {
    return received.echo.sequence == expected.sequence &&
           received.echo.identifier == expected.identifier && received.from == expected.target.text;
}

// Reads what is waiting; true when it holds our answer. False with `failure`
// set when the socket reported an error (an ICMP error for our request).
bool DrainForAnswer(const Expected& expected, std::vector<std::uint8_t>& buffer, Received& received,
                    std::string& failure) {
    int status = 0;
    while ((status = ReceiveOne(expected.socket, expected.target.ipv6, buffer, received)) >= 0)
        if (status == 1 && Matches(received, expected)) return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        failure = "no answer from " + expected.target.text + ": " + std::strerror(errno);
    return false;
}

// Waits in slices until the answer, the deadline or a stop request; true
// with `received` filled when the answer came.
bool AwaitAnswer(const Expected& expected, Clock::time_point deadline, Received& received,
                 std::string& failure) {
    std::vector<std::uint8_t> buffer(kReceiveBytes);
    for (;;) {
        if (platform::StopRequested()) {
            failure = "the ping of " + expected.target.text + " was stopped";
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const int sliceMs = static_cast<int>(std::clamp<long long>(left.count(), 0, kWaitSliceMs));
        pollfd ready{expected.socket.Fd(), POLLIN, 0};
        const int polled = poll(&ready, 1, sliceMs);
        if (polled < 0 && errno != EINTR) {
            failure = std::string("waiting for the answer failed: ") + std::strerror(errno);
            return false;
        }
        if (polled > 0 && DrainForAnswer(expected, buffer, received, failure)) return true;
        if (!failure.empty() || Clock::now() >= deadline) return false;
    }
}

}  // namespace

bool CPing::Ping(const char* target, unsigned long timeoutMs) {
    m_reply = PingReply{};
    m_error.clear();
    const std::string name = target ? target : "";
    icmp::ResolvedTarget resolved;
    if (!icmp::ResolveTarget(name, resolved, m_error)) return false;
    m_reply.destination = resolved.text;
    icmp::IcmpSocket socket;
    if (!socket.Open(resolved.ipv6, m_error)) return false;

    const std::uint16_t sequence = g_nextSequence.fetch_add(1);
    const std::vector<std::uint8_t> request =
        icmp::BuildEchoRequest(resolved.ipv6, socket.Identifier(), sequence, kPayloadBytes);
    const Clock::time_point sent = Clock::now();
    if (sendto(socket.Fd(), request.data(), request.size(), MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&resolved.address), resolved.length) < 0) {
        m_error = "cannot send to " + resolved.text + ": " + std::strerror(errno);
        return false;
    }
    // A datagram socket's identifier is chosen by the kernel at the send.
    const Expected expected{socket, resolved, socket.Identifier(), sequence};
    Received received;
    if (!AwaitAnswer(expected, sent + std::chrono::milliseconds(timeoutMs), received, m_error)) {
        if (m_error.empty())
            m_error = "no answer from " + name + " (" + resolved.text + ") within " +
                      std::to_string(timeoutMs) + " ms";
        return false;
    }
    m_reply.responder = received.from;
    m_reply.ttl = received.ttl;
    m_reply.milliseconds = static_cast<unsigned long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count());
    return true;
}
