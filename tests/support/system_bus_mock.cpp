#include "support/system_bus_mock.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

constexpr int kStartLimitMs = 60000;
constexpr std::size_t kChunk = 256;

// The first line the helper writes, waiting at most kStartLimitMs.
std::string ReadFirstLine(int fd) {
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

}  // namespace

SystemBusMock::SystemBusMock(bool withNetworkManager) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[1]);
        close(fromChild[0]);
        execl(VESK_SYSTEM_BUS_SCRIPT, VESK_SYSTEM_BUS_SCRIPT, "serve",
              withNetworkManager ? "networkmanager" : nullptr, nullptr);
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    m_input = toChild[1];
    m_address = ReadFirstLine(fromChild[0]);
    close(fromChild[0]);
    if (!m_address.empty())
        m_env = std::make_unique<ScopedEnv>("DBUS_SYSTEM_BUS_ADDRESS", m_address);
}

SystemBusMock::~SystemBusMock() {
    m_env.reset();
    if (m_input >= 0) close(m_input);  // the helper stops when its input closes
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

std::string SystemBusMock::Helper(const std::string& arguments, bool* ok) const {
    const std::string command = "'" VESK_SYSTEM_BUS_SCRIPT "' " + arguments;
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

std::string SystemBusMock::SystemdCalls(const std::string& method) const {
    return Helper("systemd-calls '" + method + "'");
}

pid_t SystemBusMock::SystemdOwner() const {
    bool ok = false;
    const std::string pid = Helper("systemd-pid", &ok);
    return ok ? static_cast<pid_t>(std::atoi(pid.c_str())) : 0;
}

bool SystemBusMock::AddSystemdUnit(const std::string& unit, const std::string& state) const {
    bool ok = false;
    Helper("systemd-unit '" + unit + "' '" + state + "'", &ok);
    return ok;
}

std::string SystemBusMock::Calls(const std::string& path, const std::string& method) const {
    return Helper("calls '" + path + "' '" + method + "'");
}

bool SystemBusMock::Refuse(const std::string& path, const std::string& interface,
                           const std::string& method, const std::string& signature) const {
    bool ok = false;
    Helper("refuse '" + path + "' '" + interface + "' '" + method + "' '" + signature + "'", &ok);
    return ok;
}

bool SystemBusMock::ForgetSessions() const {
    bool ok = false;
    Helper("no-session", &ok);
    return ok;
}

}  // namespace testsupport

namespace testsupport {

std::string SystemBusMock::AddNetworkConnection(const std::string& id, bool autoconnect) const {
    bool ok = false;
    std::string path = Helper("nm-add '" + id + "' " + (autoconnect ? "yes" : "no"), &ok);
    while (!path.empty() && path.back() == '\n') path.pop_back();
    return ok ? path : std::string();
}

std::string SystemBusMock::NetworkManagerCalls(const std::string& method) const {
    return Helper("nm-calls '" + method + "'");
}

bool SystemBusMock::SetNetworkManagerProperty(const std::string& name, char type,
                                              const std::string& value) const {
    bool ok = false;
    Helper("nm-set '" + name + "' " + std::string(1, type) + " '" + value + "'", &ok);
    return ok;
}

bool SystemBusMock::RefuseActivation() const {
    bool ok = false;
    Helper("nm-refuse-activation", &ok);
    return ok;
}

bool SystemBusMock::FailActivation() const {
    bool ok = false;
    Helper("nm-failing-activation", &ok);
    return ok;
}

}  // namespace testsupport
