#pragma once
// CPing: one ICMP echo to a host, by name or address (IPv4 preferred, IPv6
// when the name has only that). It uses an unprivileged ICMP datagram
// socket, which the kernel allows to the groups in the sysctl
// net.ipv4.ping_group_range, and falls back to a raw socket where the
// process may open one (CAP_NET_RAW). The wait for the answer ends at the
// time-out or on a stop request, whichever comes first.
#include <string>

struct PingReply {
    // The address that answered and the address the name resolved to.
    std::string responder;
    std::string destination;
    // The time-to-live (IPv6: hop limit) the answer arrived with; -1 when
    // the kernel did not say.
    int ttl = -1;
    unsigned long milliseconds = 0;
};

class CPing {
  public:
    // Bytes of filler after the echo header.
    static constexpr std::size_t kPayloadBytes = 32;

    // True when the target answered within `timeoutMs` (0: only an answer
    // already waiting counts). On false GetLastError says why.
    bool Ping(const char* target, unsigned long timeoutMs);

    const PingReply& GetReply() const { return m_reply; }
    const std::string& GetLastError() const { return m_error; }

  private:
    PingReply m_reply;
    std::string m_error;
};
