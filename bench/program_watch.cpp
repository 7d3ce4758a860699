/*
 * Starts a program with posix_spawnp and opens a pidfd for it; from then on the pidfd is how the
 * code learns that the program ended. WaitExit polls the pidfd, reaps the child with waitpid and
 * latches m_ended, and Running, WaitIdle and Stop all go through it. WaitIdle samples processor
 * ticks from /proc/<pid>/stat, and ResidentKiB reads VmRSS from /proc/<pid>/status. Stop escalates
 * from SIGTERM to SIGKILL and then resets the pid and pidfd; the destructor calls it.
 */
#include "program_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/stop_request.h"

// Passed to posix_spawnp so the program inherits this process's environment.
extern char** environ;

namespace bench {
namespace {

constexpr int kTermGraceMs = 2000;
constexpr int kKillGraceMs = 5000;
// Idle: no processor tick used during one such step.
constexpr int kIdleStepMs = 200;
// Fields of /proc/<pid>/stat after the command name: state is the first,
// user and system time the 12th and 13th.
constexpr int kUserTimeField = 12;
constexpr std::size_t kProcReadChunk = 4096;

// The text of a /proc file (whose size stat does not tell); "" when gone.
std::string ReadProcFile(pid_t pid, const char* name) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
    // O_CLOEXEC keeps this descriptor out of any program spawned while it is open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    // Reads in chunks until read returns 0 at the end or -1 on error; on error the text read so
    // far is returned.
    char chunk[kProcReadChunk];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    ::close(fd);
    return text;
}

}  // namespace

Program::~Program() {
    Stop();
}

bool Program::Start(char* const* argv, bool verbose, std::string* error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!verbose) {
        // Opens /dev/null as the child's stdout, then copies that onto stderr, so both are
        // discarded; the dup2 must come after the open it copies.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    // Taken before the spawn, so StartTime includes the spawn itself.
    m_start = Clock::now();
    // posix_spawnp returns the error number instead of setting errno, hence strerror(failure).
    const int failure = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        *error = std::strerror(failure);
        m_pid = -1;
        return false;
    }
    // The child is not reaped before WaitExit, so its pid cannot be reused before pidfd_open runs,
    // even if it already exited.
    m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    if (m_pidfd < 0) {
        *error = std::string("pidfd_open: ") + std::strerror(errno);
        Stop();
        return false;
    }
    return true;
}

// Waits until the program ended (reaped) or the time is up.
bool Program::WaitExit(int milliseconds) {
    // A program that never started or was already reaped counts as exited, so later calls never
    // wait on the pid again.
    if (m_ended || m_pid < 0) return true;
    pollfd fd{m_pidfd, POLLIN, 0};
    // A timeout (0) or a poll error both mean still running; once the pidfd is readable, waitpid
    // returns without blocking.
    if (::poll(&fd, 1, milliseconds) <= 0) return false;
    ::waitpid(m_pid, nullptr, 0);
    m_ended = true;
    return true;
}

bool Program::Running() {
    // A zero timeout makes this a non-blocking check that also reaps a program that has just
    // ended.
    return !WaitExit(0);
}

long Program::ProcessorTicks() const {
    const std::string text = ReadProcFile(m_pid, "stat");
    // The command name sits in parentheses and may itself contain ')' or spaces, so fields are
    // counted from the last ')'; an empty text (process gone) gives -1.
    const auto nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) return -1;
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string field;
    // Skips the 11 fields before user time; if utime is 40 and stime 12, the result is 52 ticks.
    for (int i = 1; i < kUserTimeField; ++i) fields >> field;
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
}

bool Program::WaitIdle(Clock::time_point deadline) {
    long before = ProcessorTicks();
    while (Clock::now() < deadline) {
        if (WaitExit(kIdleStepMs) || platform::StopRequested()) return false;
        const long now = ProcessorTicks();
        if (now == before) return true;
        before = now;
    }
    return true;
}

bool Program::ResidentKiB(long* kib) const {
    std::istringstream status(ReadProcFile(m_pid, "status"));
    std::string line;
    while (std::getline(status, line)) {
        // rfind at position 0 only tests whether the line starts with the label.
        if (line.rfind("VmRSS:", 0) == 0) {
            *kib = std::atol(line.c_str() + std::strlen("VmRSS:"));
            return true;
        }
    }
    return false;
}

void Program::Stop() {
    if (m_pid < 0) return;
    if (!m_ended) {
        ::kill(m_pid, SIGTERM);
        if (!WaitExit(kTermGraceMs)) {
            ::kill(m_pid, SIGKILL);
            WaitExit(kKillGraceMs);
        }
    }
    if (m_pidfd >= 0) ::close(m_pidfd);
    m_pidfd = -1;
    // With m_pid at -1, later Stop calls, including the destructor's, return at once.
    m_pid = -1;
}

}  // namespace bench
