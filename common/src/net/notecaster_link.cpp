/*
 * Supports exchanging text with the Notecaster section's port as UDP datagrams. It reads the port
 * from the profile, turns tag markup into control characters, sends one datagram to a host, and
 * renders a received datagram as a printable line. ConvertNotecasterMarkup and SendDatagram are
 * separate steps a caller chains, and DatagramAsLine goes the other way by escaping every byte
 * that is not printable.
 */
#include "common/notecaster_link.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "common/profile.h"
#include "common/text_case.h"

namespace {

constexpr const char* kSection = "Notecaster";
constexpr const char* kPortEntry = "Port";
constexpr const char* kThisMachine = "127.0.0.1";
constexpr int kMaxPort = 65535;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

struct Tag {
    const char* name;
    const char* code;
};

// Tag names are matched regardless of case, so <BR> and <Br> both give a newline; <lt> and <gt>
// let a message carry literal angle brackets.
constexpr Tag kTags[] = {{"n", "\n"},    {"br", "\n"}, {"t", "\t"},
                         {"bell", "\a"}, {"lt", "<"},  {"gt", ">"}};

// The control code of a tag name, or null.
const char* TagCode(const std::string& name) {
    for (const Tag& tag : kTags)
        if (strcasecmp(name.c_str(), tag.name) == 0) return tag.code;
    return nullptr;
}

std::string EscapedByte(unsigned char byte) {
    switch (byte) {
        case '\n':
            return "\\n";
        case '\t':
            return "\\t";
        case '\a':
            return "\\a";
        case '\\':
            return "\\\\";
        default:
            break;
    }
    // Bytes 0x20 to 0x7E and every byte above 0x7F pass through unchanged; other control bytes and
    // DEL become \xHH, for example 0x1B gives \x1B.
    if (byte >= kFirstPrintable && byte != kDelete) return std::string(1, static_cast<char>(byte));
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
}

}  // namespace

std::uint16_t NotecasterPort() {
    const int port = GetProfileInt(kSection, kPortEntry, kNotecasterDefaultPort);
    // Values outside 1 to 65535 fall back to the default port.
    return (port > 0 && port <= kMaxPort) ? static_cast<std::uint16_t>(port)
                                          : kNotecasterDefaultPort;
}

std::string ConvertNotecasterMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        // Each pass copies the text up to the next '<' and replaces a complete known tag. An
        // unknown tag keeps its '<', and scanning resumes just after it, so a later '<' inside it
        // can still start a tag. Example: "a<x<n>b" gives "a<x", a newline, then "b".
        const std::size_t open = text.find('<', at);
        const std::size_t close = open == std::string::npos ? open : text.find('>', open + 1);
        // With no further '<', or a '<' that is never closed by '>', the rest is copied unchanged
        // after the loop.
        if (close == std::string::npos) break;
        const char* code = TagCode(text.substr(open + 1, close - open - 1));
        out.append(text, at, open - at);
        if (code) {
            out += code;
            at = close + 1;
        } else {
            out += '<';
            at = open + 1;
        }
    }
    out.append(text, at, std::string::npos);
    return out;
}

bool SendDatagram(const std::string& host, std::uint16_t port, const std::string& bytes,
                  std::string& error) {
    // Oversized messages are refused before any lookup, since the whole message must fit in one
    // datagram.
    if (bytes.size() > kMaxDatagramBytes) {
        error = "the message is " + std::to_string(bytes.size()) +
                " bytes; one datagram holds at most " + std::to_string(kMaxDatagramBytes);
        return false;
    }
    const std::string name =
        (host.empty() || EqualsNoCase(host, "localhost")) ? kThisMachine : host;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int status = getaddrinfo(name.c_str(), service.c_str(), &hints, &found);
    if (status != 0) {
        error = "cannot resolve \"" + name + "\": " + gai_strerror(status);
        return false;
    }
    const addrinfo* chosen = found;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next)
        if (entry->ai_family == AF_INET && chosen->ai_family != AF_INET) chosen = entry;
    const int fd = socket(chosen->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // A short send counts as a failure, just as an error does.
    const bool sent =
        fd >= 0 && sendto(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, chosen->ai_addr,
                          chosen->ai_addrlen) == static_cast<ssize_t>(bytes.size());
    if (!sent) error = "cannot send to " + name + " port " + service + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    freeaddrinfo(found);
    return sent;
}

std::string DatagramAsLine(const char* data, std::size_t size) {
    std::string line;
    // Stops at the first zero byte, so anything after it in the datagram is not shown.
    for (std::size_t i = 0; i < size && data[i] != '\0'; ++i)
        line += EscapedByte(static_cast<unsigned char>(data[i]));
    return line;
}
