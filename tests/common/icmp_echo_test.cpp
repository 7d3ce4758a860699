// Echo packets as the sockets hand them over: well-formed replies are read,
// anything short, truncated or of another kind is refused.
#include "common/icmp_echo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// An IPv4 header of `words` 32-bit words with TTL 57, then `icmp`; with
// `claimed` its length field says that many words instead.
Bytes WithIpv4Header(const Bytes& icmp, std::uint8_t words = 5, std::uint8_t claimed = 0) {
    Bytes packet(static_cast<std::size_t>(words) * 4, 0);
    packet[0] = static_cast<std::uint8_t>(0x40 | (claimed ? claimed : words));
    packet[8] = 57;
    packet.insert(packet.end(), icmp.begin(), icmp.end());
    return packet;
}

// An echo reply (type 0, or 129 for IPv6) with identifier 0x1234 and sequence 7.
Bytes Reply(bool ipv6) {
    return {static_cast<std::uint8_t>(ipv6 ? 129 : 0), 0, 0, 0, 0x12, 0x34, 0, 7, 'x'};
}

}  // namespace

TEST(IcmpEcho, RequestCarriesItsFieldsAndAValidChecksum) {
    const Bytes v4 = icmp::BuildEchoRequest(false, 0xBEEF, 0x0102, 32);
    ASSERT_EQ(v4.size(), icmp::kEchoHeaderBytes + 32);
    EXPECT_EQ(v4[0], 8);
    EXPECT_EQ(v4[4], 0xBE);
    EXPECT_EQ(v4[5], 0xEF);
    EXPECT_EQ(v4[6], 0x01);
    EXPECT_EQ(v4[7], 0x02);
    // A packet with its checksum in place sums to zero.
    EXPECT_EQ(icmp::InternetChecksum(v4.data(), v4.size()), 0);
    const Bytes odd = icmp::BuildEchoRequest(false, 1, 2, 3);
    EXPECT_EQ(icmp::InternetChecksum(odd.data(), odd.size()), 0);
    EXPECT_EQ(icmp::BuildEchoRequest(true, 1, 2, 0)[0], 128);
}

TEST(IcmpEcho, RepliesAreReadAndEverythingElseRefused) {
    const struct {
        const char* what;
        Bytes packet;
        bool ipv6;
        bool withIpHeader;
        bool accepted;
        int ttl;
    } cases[] = {
        {"IPv4 reply", Reply(false), false, false, true, -1},
        {"IPv6 reply", Reply(true), true, false, true, -1},
        {"IPv4 reply after its IP header", WithIpv4Header(Reply(false)), false, true, true, 57},
        {"IPv4 reply after a header with options", WithIpv4Header(Reply(false), 6), false, true,
         true, 57},
        {"an echo request", icmp::BuildEchoRequest(false, 1, 1, 4), false, false, false, -1},
        {"an IPv6 reply read as IPv4", Reply(true), false, false, false, -1},
        {"a reply with a code", {0, 3, 0, 0, 0, 0, 0, 0}, false, false, false, -1},
        {"seven bytes", {0, 0, 0, 0, 0, 0, 0}, false, false, false, -1},
        {"nothing", {}, false, false, false, -1},
        {"an IP header only", WithIpv4Header({}), false, true, false, -1},
        {"a header length past the end", WithIpv4Header(Reply(false), 5, 15), false, true, false,
         -1},
        {"a header length below the minimum", WithIpv4Header(Reply(false), 5, 2), false, true,
         false, -1},
        {"a short IP header", Bytes(19, 0x45), false, true, false, -1},
    };
    for (const auto& c : cases) {
        icmp::EchoReply reply;
        // An exact-size copy, so that AddressSanitizer sees any read past it.
        const Bytes packet(c.packet.begin(), c.packet.end());
        EXPECT_EQ(icmp::ParseEchoReply(packet.data(), packet.size(), c.ipv6, c.withIpHeader, reply),
                  c.accepted)
            << c.what;
        if (!c.accepted) continue;
        EXPECT_EQ(reply.identifier, 0x1234) << c.what;
        EXPECT_EQ(reply.sequence, 7) << c.what;
        EXPECT_EQ(reply.ttl, c.ttl) << c.what;
    }
    icmp::EchoReply reply;
    EXPECT_FALSE(icmp::ParseEchoReply(nullptr, 8, false, false, reply));
}
