// Whatever a socket hands the ping: any bytes, read as IPv4 or IPv6, with or
// without an IP header in front, give a reply or a refusal, never a read
// past the datagram.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/icmp_echo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that AddressSanitizer sees a read past the end.
    const std::vector<std::uint8_t> packet(data, data + size);
    for (const bool ipv6 : {false, true}) {
        for (const bool withIpHeader : {false, true}) {
            icmp::EchoReply reply;
            const bool read =
                icmp::ParseEchoReply(packet.data(), packet.size(), ipv6, withIpHeader, reply);
            if (read && size < icmp::kEchoHeaderBytes) std::abort();
            if (read && reply.ttl > 255) std::abort();
        }
    }
    return 0;
}
