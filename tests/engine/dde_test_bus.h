#pragma once
// A private session bus with the DDE test service (tests/harness/session_bus
// and dde_test_service.py), named by DBUS_SESSION_BUS_ADDRESS for the
// object's lifetime: the code under test never reaches the machine's bus.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "support/temp_dir.h"

namespace testsupport {

class DdeTestBus {
  public:
    static constexpr const char* kService = "org.vesk.DdeTest";
    static constexpr const char* kPath = "/org/vesk/DdeTest";
    static constexpr const char* kInterface = "org.vesk.DdeTest";

    DdeTestBus() {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        const std::string dir = m_dir.Path();
        m_pid = fork();
        if (m_pid == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            close(toChild[1]);
            close(fromChild[0]);
            execl(VESK_SESSION_BUS_SCRIPT, VESK_SESSION_BUS_SCRIPT, "serve", dir.c_str(), nullptr);
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_input = toChild[1];
        m_address = ReadFirstLine(fromChild[0]);
        close(fromChild[0]);
        if (!m_address.empty())
            m_env = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", m_address);
    }
    ~DdeTestBus() {
        m_env.reset();
        if (m_input >= 0) close(m_input);  // the helper stops when its input closes
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    DdeTestBus(const DdeTestBus&) = delete;
    DdeTestBus& operator=(const DdeTestBus&) = delete;

    // Empty when the bus did not start.
    const std::string& Address() const { return m_address; }
    // The service runs again (after it ended itself).
    bool Wake() const {
        bool ok = false;
        Helper("wake", &ok);
        return ok;
    }
    // A property of the service as seen by another client.
    std::string Get(const std::string& property) const {
        std::string value = Helper("get '" + property + "'");
        if (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }

  private:
    static constexpr int kStartLimitMs = 60000;
    static constexpr std::size_t kChunk = 256;

    static std::string ReadFirstLine(int fd) {
        std::string line;
        pollfd ready{fd, POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&ready, 1, kStartLimitMs) == 1) {
            std::array<char, kChunk> buffer{};
            const ssize_t got = read(fd, buffer.data(), buffer.size());
            if (got <= 0) break;
            line.append(buffer.data(), static_cast<std::size_t>(got));
        }
        const std::size_t end = line.find('\n');
        return end == std::string::npos ? std::string() : line.substr(0, end);
    }

    std::string Helper(const std::string& arguments, bool* ok = nullptr) const {
        const std::string command = "'" VESK_SESSION_BUS_SCRIPT "' " + arguments;
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        if (!pipe) return output;
        std::array<char, kChunk> buffer{};
        while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
            output += buffer.data();
        const int status = pclose(pipe);
        if (ok) *ok = status == 0;
        return output;
    }

    TempDir m_dir;
    pid_t m_pid = -1;
    int m_input = -1;
    std::string m_address;
    std::unique_ptr<ScopedEnv> m_env;
};

}  // namespace testsupport
