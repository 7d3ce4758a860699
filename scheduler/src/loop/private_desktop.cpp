#include "loop/private_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <vector>

#include "common/logging.h"
#include "platform/display.h"
#include "platform/stop_request.h"
#include "scheduler/actions/companion_program.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kServerProgram[] = "Xvfb";
constexpr char kWindowManagerProgram[] = "openbox";
constexpr char kScreenGeometry[] = "1280x1024x24";
// A server writes its display number once it accepts connections; a loaded
// machine may take a while.
constexpr std::chrono::milliseconds kServerStartLimit{30000};
constexpr std::chrono::milliseconds kWindowManagerStartLimit{15000};
constexpr int kEndGraceMs = 5000;
constexpr int kPollStepMs = 100;
constexpr int kEndedBySigterm = 128 + SIGTERM;
// The longest display number line a server writes.
constexpr std::size_t kLargestDisplayLine = 16;

struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
};

bool TimeLeft(Clock::time_point deadline) {
    return Clock::now() < deadline && !platform::StopRequested();
}

// Reads the display number the server writes to `fd` (a line of digits),
// within the limit; empty when the server ended, the limit passed or a stop
// was requested first.
std::string ReadDisplayNumber(int fd, const CProgramProcess& server, std::string& reason) {
    const Clock::time_point deadline = Clock::now() + kServerStartLimit;
    std::string line;
    while (TimeLeft(deadline) && line.size() < kLargestDisplayLine) {
        pollfd poller{fd, POLLIN, 0};
        const int ready = ::poll(&poller, 1, kPollStepMs);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char buffer[kLargestDisplayLine];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            reason = "the X server ended before it was ready";
            return {};
        }
        line.append(buffer, static_cast<std::size_t>(n));
        if (line.find('\n') != std::string::npos) break;
    }
    const std::size_t end = line.find('\n');
    if (end != std::string::npos) {
        line.resize(end);
        bool number = !line.empty();
        for (char c : line) number = number && std::isdigit(static_cast<unsigned char>(c));
        if (number) return line;
        reason = "the X server gave no display number (\"" + line + "\")";
        return {};
    }
    if (line.size() >= kLargestDisplayLine)
        reason = "the X server gave no display number";
    else if (platform::StopRequested())
        reason = "a stop was requested while the X server started";
    else if (server.WaitEnded(0))
        reason = "the X server ended before it was ready";
    else
        reason = "the X server was not ready within " + std::to_string(kServerStartLimit.count()) +
                 " ms";
    return {};
}

}  // namespace

CPrivateDesktop::~CPrivateDesktop() {
    std::string reason;
    Stop(reason);
}

bool CPrivateDesktop::Start(std::string& reason) {
    if (Active()) return true;
    if (!StartServer(reason)) return false;
    m_threadDisplay.emplace(m_display);
    StartWindowManager();
    return true;
}

bool CPrivateDesktop::StartServer(std::string& reason) {
    const std::string program = FindCompanionProgram(kServerProgram);
    if (program.empty()) {
        reason = std::string("no X server program (") + kServerProgram + ") is in PATH";
        return false;
    }
    Pipe ready;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        reason = std::string("no pipe for the X server: ") + std::strerror(errno);
        return false;
    }
    ready.read = ends[0];
    ready.write = ends[1];
    platform::SpawnRequest request;
    request.executable = program;
    // -noreset: without it the server resets when its last client leaves,
    // closing a connection made meanwhile.
    request.argv = {kServerProgram, "-displayfd", std::to_string(ready.write),
                    "-screen",      "0",          kScreenGeometry,
                    "-nolisten",    "tcp",        "-noreset"};
    request.passDescriptor = ready.write;
    if (const int error = m_server.Start(request); error != 0) {
        reason = "the X server could not be started: " + std::string(std::strerror(error));
        return false;
    }
    ::close(ready.write);
    ready.write = -1;
    const std::string number = ReadDisplayNumber(ready.read, m_server, reason);
    if (number.empty()) {
        m_server.End(kEndGraceMs);
        return false;
    }
    m_display = ":" + number;
    return true;
}

void CPrivateDesktop::StartWindowManager() {
    static std::atomic<bool> missingNoted{false};
    const std::string program = FindCompanionProgram(kWindowManagerProgram);
    if (program.empty()) {
        if (!missingNoted.exchange(true))
            ::LogError(std::string("No window manager (") + kWindowManagerProgram +
                       ") is in PATH: tasks on a desktop of their own run without one");
        return;
    }
    platform::SpawnRequest request;
    request.executable = program;
    request.argv = {kWindowManagerProgram, "--sm-disable"};
    if (const int error = m_windowManager.Start(request); error != 0) {
        ::LogError("The window manager could not be started: " + std::string(std::strerror(error)));
        return;
    }
    const Clock::time_point deadline = Clock::now() + kWindowManagerStartLimit;
    if (!AwaitWindowManagerAnnounced(deadline)) {
        ::LogError("The window manager on display " + m_display +
                   " did not announce itself: the task runs without one");
        EndWindowManager();
        return;
    }
    // Announced is not yet started: a window shown before the window manager
    // answers could stay hidden.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (!platform::WindowManagerAnswers(std::max(left, std::chrono::milliseconds(kPollStepMs))))
        ::LogError("The window manager on display " + m_display +
                   " did not answer within its start-up time: windows may stay hidden");
}

bool CPrivateDesktop::AwaitWindowManagerAnnounced(Clock::time_point deadline) {
    while (TimeLeft(deadline) && !m_windowManager.WaitEnded(kPollStepMs))
        if (platform::WindowManagerRunning()) return true;
    return platform::WindowManagerRunning();
}

void CPrivateDesktop::EndWindowManager() {
    if (m_windowManager.Held()) m_windowManager.End(kEndGraceMs);
}

bool CPrivateDesktop::Stop(std::string& reason) {
    // The thread lets go of the server first, so nothing of it is in use.
    m_threadDisplay.reset();
    EndWindowManager();
    if (!m_server.Held()) return true;
    const pid_t server = m_server.Pid();
    const bool endedBefore = m_server.WaitEnded(0);
    if (!endedBefore) ::kill(server, SIGTERM);
    const bool killed = !m_server.WaitEnded(kEndGraceMs);
    if (killed) ::kill(server, SIGKILL);
    const int code = m_server.Collect();
    // Anything but a clean end on our request: it died on its own (or by
    // someone else's hand) during the run.
    const bool died = !killed && (endedBefore || (code != 0 && code != kEndedBySigterm));
    if (killed)
        reason = "the X server of display " + m_display + " did not end within " +
                 std::to_string(kEndGraceMs) + " ms and was killed";
    else if (died)
        reason = "the X server of display " + m_display + " ended during the run (exit code " +
                 std::to_string(code) + ")";
    if (died || killed) RemoveServerFiles(server);
    const bool clean = !died && !killed;
    m_display.clear();
    return clean;
}

namespace {

// True when a server listens on the socket at `path`.
bool SomeoneListens(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;  // unknown: leave the file alone
    const bool listens =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        errno != ECONNREFUSED;
    ::close(fd);
    return listens;
}

}  // namespace

// A server that did not end in order leaves its socket (and lock file, when
// it made one) behind. A lock naming another process, or a socket someone
// listens on, belongs to a server that took the display number since.
void CPrivateDesktop::RemoveServerFiles(pid_t server) const {
    const std::string number = m_display.substr(1);
    const std::string lock = "/tmp/.X" + number + "-lock";
    std::ifstream lockFile(lock);
    long owner = 0;
    if (lockFile && (!(lockFile >> owner) || owner != server)) return;
    const std::string socketPath = "/tmp/.X11-unix/X" + number;
    if (SomeoneListens(socketPath)) return;
    ::unlink(socketPath.c_str());
    if (lockFile) ::unlink(lock.c_str());
}
