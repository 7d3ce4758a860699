#pragma once
// A datagram socket bound to a path, read as a syslog daemon reads
// /dev/log; every wait is bounded.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

namespace testsupport {

class SyslogSocket {
  public:
    static constexpr int kWaitLimitMs = 30000;
    static constexpr std::size_t kLargestDatagram = 16384;

    explicit SyslogSocket(const std::string& path) {
        m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        m_bound =
            m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~SyslogSocket() {
        if (m_fd >= 0) close(m_fd);
    }
    SyslogSocket(const SyslogSocket&) = delete;
    SyslogSocket& operator=(const SyslogSocket&) = delete;

    bool Bound() const { return m_bound; }
    // The next datagram, or nothing when none comes within kWaitLimitMs.
    std::optional<std::string> Receive() const {
        pollfd ready{m_fd, POLLIN, 0};
        if (poll(&ready, 1, kWaitLimitMs) != 1) return std::nullopt;
        char buffer[kLargestDatagram];
        const ssize_t got = recv(m_fd, buffer, sizeof buffer, 0);
        if (got < 0) return std::nullopt;
        return std::string(buffer, static_cast<std::size_t>(got));
    }

  private:
    int m_fd = -1;
    bool m_bound = false;
};

}  // namespace testsupport
