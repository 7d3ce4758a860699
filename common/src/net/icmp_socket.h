#pragma once
// The socket CPing sends through: a datagram ICMP socket where the kernel
// allows it, else a raw one.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>

namespace icmp {

struct ResolvedTarget {
    sockaddr_storage address{};
    socklen_t length = 0;
    bool ipv6 = false;
    std::string text;  // the numeric address
};

// Resolves a host name or address; false with `error` set when it cannot.
bool ResolveTarget(const std::string& name, ResolvedTarget& target, std::string& error);

class IcmpSocket {
  public:
    IcmpSocket() = default;
    ~IcmpSocket();
    IcmpSocket(const IcmpSocket&) = delete;
    IcmpSocket& operator=(const IcmpSocket&) = delete;

    // False with `error` naming what the system needs when neither kind of
    // socket may be opened.
    bool Open(bool ipv6, std::string& error);
    int Fd() const { return m_fd; }
    // Raw sockets see every echo reply of the machine, with the IPv4 header.
    bool Raw() const { return m_raw; }
    // The identifier replies carry: a datagram socket's is its local port,
    // which the kernel chose.
    std::uint16_t Identifier() const;

  private:
    int m_fd = -1;
    bool m_raw = false;
    bool m_ipv6 = false;
};

// "address" of a socket address, numeric.
std::string AddressText(const sockaddr* address, socklen_t length);

}  // namespace icmp
