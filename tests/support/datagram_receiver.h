#pragma once
// A UDP socket on a free loopback port that a test reads datagrams from;
// every wait is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class DatagramReceiver {
  public:
    static constexpr int kWaitLimitMs = 30000;

    DatagramReceiver() {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // When socket, bind or getsockname fails, m_port stays 0, which the caller can test.
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~DatagramReceiver() {
        if (m_fd >= 0) close(m_fd);
    }
    DatagramReceiver(const DatagramReceiver&) = delete;
    DatagramReceiver& operator=(const DatagramReceiver&) = delete;

    std::uint16_t Port() const { return m_port; }

    // The next datagram, or nothing when none comes within `limitMs`.
    std::optional<std::string> Receive(int limitMs = kWaitLimitMs) const {
        pollfd ready{m_fd, POLLIN, 0};
        // A timeout (0) or a poll error (-1) both give nothing.
        if (poll(&ready, 1, limitMs) != 1) return std::nullopt;
        // 65536 bytes holds any UDP payload, so a datagram is never cut short.
        std::vector<char> buffer(65536);
        const ssize_t got = recv(m_fd, buffer.data(), buffer.size(), 0);
        if (got < 0) return std::nullopt;
        return std::string(buffer.data(), static_cast<std::size_t>(got));
    }

  private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

}  // namespace testsupport
