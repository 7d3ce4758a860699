/*
 * Builds ICMP echo requests and reads echo replies for IPv4 and IPv6. Header fields sit at fixed
 * offsets and are written and read big-endian. Only IPv4 requests get a checksum here. A reply may
 * carry an IPv4 header in front; the parser skips it and takes its TTL.
 */
#include "common/icmp_echo.h"

namespace icmp {

namespace {

// The standard ICMP and ICMPv6 type codes for echo request and echo reply.
constexpr std::uint8_t kEchoRequestV4 = 8;
constexpr std::uint8_t kEchoReplyV4 = 0;
constexpr std::uint8_t kEchoRequestV6 = 128;
constexpr std::uint8_t kEchoReplyV6 = 129;
constexpr std::size_t kIpv4MinHeaderBytes = 20;
constexpr std::uint8_t kIpv4Version = 4;
// The TTL is byte 8 of an IPv4 header.
constexpr std::size_t kIpv4TtlOffset = 8;
constexpr std::size_t kWordsToBytes = 4;
constexpr std::uint8_t kLowNibble = 0x0F;
constexpr unsigned kVersionShift = 4;
constexpr unsigned kByteBits = 8;
constexpr std::uint32_t kWordMask = 0xFFFF;
constexpr std::size_t kChecksumOffset = 2;
constexpr std::size_t kIdentifierOffset = 4;
constexpr std::size_t kSequenceOffset = 6;
// Filler bytes cycle through the lower-case letters, as ping programs do.
constexpr char kFillerFirst = 'a';
constexpr std::size_t kFillerCycle = 23;

std::uint16_t ReadBigEndian16(const std::uint8_t* bytes) {
    // Bytes 0x12 then 0x34 read as 0x1234.
    return static_cast<std::uint16_t>((bytes[0] << kByteBits) | bytes[1]);
}

void WriteBigEndian16(std::uint8_t* bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value >> kByteBits);
    bytes[1] = static_cast<std::uint8_t>(value & 0xFF);
}

// Skips the IPv4 header at the front; false when it is not a whole one.
bool SkipIpv4Header(const std::uint8_t*& data, std::size_t& size, int& ttl) {
    // The version sits in the high nibble of the first byte and must be 4.
    if (size < kIpv4MinHeaderBytes || (data[0] >> kVersionShift) != kIpv4Version) return false;
    // The low nibble counts 32-bit words: a first byte of 0x45 gives 5 * 4 = 20 header bytes.
    const std::size_t headerBytes = (data[0] & kLowNibble) * kWordsToBytes;
    // Rejects a length below the minimum, or one longer than the data received.
    if (headerBytes < kIpv4MinHeaderBytes || headerBytes > size) return false;
    ttl = data[kIpv4TtlOffset];
    data += headerBytes;
    size -= headerBytes;
    return true;
}

}  // namespace

// Sums 16-bit big-endian words, folds the carries back into 16 bits and returns the ones'
// complement. A sum of 0x1FFFE folds to 0xFFFF, so the checksum is 0.
std::uint16_t InternetChecksum(const std::uint8_t* data, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) sum += ReadBigEndian16(data + i);
    // An odd final byte counts as the high byte of a word whose low byte is zero.
    if (size % 2 != 0) sum += static_cast<std::uint32_t>(data[size - 1]) << kByteBits;
    while (sum > kWordMask) sum = (sum & kWordMask) + (sum >> (2 * kByteBits));
    return static_cast<std::uint16_t>(~sum & kWordMask);
}

std::vector<std::uint8_t> BuildEchoRequest(bool ipv6, std::uint16_t identifier,
                                           std::uint16_t sequence, std::size_t payloadBytes) {
    // Zero-filled, so the checksum field is still zero when the checksum is computed over the
    // packet.
    std::vector<std::uint8_t> packet(kEchoHeaderBytes + payloadBytes, 0);
    packet[0] = ipv6 ? kEchoRequestV6 : kEchoRequestV4;
    WriteBigEndian16(&packet[kIdentifierOffset], identifier);
    WriteBigEndian16(&packet[kSequenceOffset], sequence);
    for (std::size_t i = 0; i < payloadBytes; ++i)
        packet[kEchoHeaderBytes + i] = static_cast<std::uint8_t>(kFillerFirst + i % kFillerCycle);
    // ICMPv6's checksum covers a pseudo-header with the addresses, which this function does not
    // have, so that field stays zero.
    if (!ipv6)
        WriteBigEndian16(&packet[kChecksumOffset], InternetChecksum(packet.data(), packet.size()));
    return packet;
}

bool ParseEchoReply(const std::uint8_t* data, std::size_t size, bool ipv6, bool withIpHeader,
                    EchoReply& reply) {
    if (data == nullptr) return false;
    // Cleared first, so no field of an earlier reply survives a failed parse.
    reply = EchoReply{};
    if (withIpHeader && !SkipIpv4Header(data, size, reply.ttl)) return false;
    if (size < kEchoHeaderBytes) return false;
    const std::uint8_t expectedType = ipv6 ? kEchoReplyV6 : kEchoReplyV4;
    // Only an echo reply of the expected family with code 0 is accepted.
    if (data[0] != expectedType || data[1] != 0) return false;
    reply.identifier = ReadBigEndian16(data + kIdentifierOffset);
    reply.sequence = ReadBigEndian16(data + kSequenceOffset);
    return true;
}

}  // namespace icmp
