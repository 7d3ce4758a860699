#pragma once
// ICMP echo packets: building a request and reading a reply, for IPv4 and
// IPv6. The reader takes whatever a socket handed over and checks every
// length before it looks at a byte.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace icmp {

inline constexpr std::size_t kEchoHeaderBytes = 8;

struct EchoReply {
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
    // The time-to-live of the IPv4 header when the datagram carried one;
    // else -1.
    int ttl = -1;
};

// An echo request with `payloadBytes` bytes of filler; the checksum is
// filled in for IPv4 (the kernel computes ICMPv6's over its pseudo-header).
std::vector<std::uint8_t> BuildEchoRequest(bool ipv6, std::uint16_t identifier,
                                           std::uint16_t sequence, std::size_t payloadBytes);

// Reads an echo reply. With `withIpHeader` the datagram starts with an IPv4
// header (what a raw IPv4 socket receives); its length field is honoured
// only within the datagram. False for anything but a well-formed echo reply.
bool ParseEchoReply(const std::uint8_t* data, std::size_t size, bool ipv6, bool withIpHeader,
                    EchoReply& reply);

// The Internet checksum (one's complement sum of 16-bit words).
std::uint16_t InternetChecksum(const std::uint8_t* data, std::size_t size);

}  // namespace icmp
