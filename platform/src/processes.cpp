/*
 * Reads the process table from /proc, starts programs with posix_spawn and waits for them to end.
 * ListProcesses and FindProcess walk the numeric entries of /proc. ListProcesses fills a
 * ProcessInfo for each live process; FindProcess stops at the first process whose executable path
 * or argv[0] the caller's predicate accepts. SpawnProcess starts a program with a clean signal
 * state, an optional working directory, a new process group and an inherited descriptor.
 * WaitForChild and WaitForExit wait on a pidfd where there is one and check the stop request every
 * 100 ms.
 */
#include "platform/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/atomic_file.h"
#include "platform/stop_request.h"
#include "platform/thread_display.h"

namespace platform {
namespace {

// Grows the buffer until the link's whole text fits; returns empty when the link cannot be read.
std::string ReadLink(const std::string& path) {
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The state letter of /proc/<pid>/stat: it follows the ")" that ends the name.
char ProcessState(const std::string& procDir) {
    std::string stat;
    if (ReadWholeFile(procDir + "/stat", stat) != 0) return '?';
    // rfind, not find, because the name in parentheses may itself contain ")". Given "12 (a) b) S
    // 1", this returns 'S'.
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

std::string FirstArgument(const std::string& procDir) {
    std::string cmdline;
    if (ReadWholeFile(procDir + "/cmdline", cmdline) != 0) return {};
    // Arguments in cmdline are separated by NUL bytes; without any NUL the whole text is the first
    // argument.
    return cmdline.substr(0, cmdline.find('\0'));
}

// Returns false for a process that has gone, for a zombie ('Z') or dead ('X') process, and for a
// process with neither a readable executable link nor an argv[0], as with kernel threads.
bool ReadProcess(std::uint32_t pid, ProcessInfo& info) {
    const std::string dir = "/proc/" + std::to_string(pid);
    const char state = ProcessState(dir);
    if (state == '?' || state == 'Z' || state == 'X') return false;
    info.pid = pid;
    info.commandName = FirstArgument(dir);
    info.executable = ReadLink(dir + "/exe");
    constexpr std::string_view kDeleted = " (deleted)";  // the file was replaced while running
    if (info.executable.size() > kDeleted.size() &&
        info.executable.compare(info.executable.size() - kDeleted.size(), kDeleted.size(),
                                kDeleted) == 0)
        info.executable.resize(info.executable.size() - kDeleted.size());
    // When the link cannot be read, for example for another user's process, argv[0] stands in for
    // the executable.
    if (info.executable.empty()) info.executable = info.commandName;
    return !info.executable.empty();
}

// Offers one process (its directory under /proc, open as `proc`) to
// `matches`; true when a name of it was accepted. Paths are relative to the
// open /proc and the names read into stack buffers, so that a walk over
// thousands of processes costs a few system calls each.
bool OfferProcess(int proc, const char* pid,
                  const std::function<bool(const std::string&)>& matches) {
    char path[64];
    char text[PATH_MAX];
    std::snprintf(path, sizeof path, "%s/exe", pid);
    // A readable executable link means a live process: a zombie has none.
    const ssize_t length = ::readlinkat(proc, path, text, sizeof text);
    // A failed readlinkat gives -1, which becomes an empty name.
    std::string executable(text, length > 0 ? static_cast<std::size_t>(length) : 0);
    constexpr std::string_view kDeleted = " (deleted)";
    if (executable.size() > kDeleted.size() &&
        executable.compare(executable.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        executable.resize(executable.size() - kDeleted.size());
    // The executable path is offered first; argv[0] is read only if the path is missing or
    // rejected.
    if (!executable.empty() && matches(executable)) return true;
    std::snprintf(path, sizeof path, "%s/cmdline", pid);
    const int fd = ::openat(proc, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Reads at most one buffer of the command line. The terminator written after it ends argv[0]
    // at its first NUL, or at the end of the buffer.
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    const std::string commandName(text);  // argv[0]
    if (commandName.empty()) return false;
    // The state file is read only when no executable link was found, to turn away zombies and dead
    // processes.
    if (executable.empty()) {
        const char state = ProcessState(std::string("/proc/") + pid);
        if (state == '?' || state == 'Z' || state == 'X') return false;
    }
    return matches(commandName);
}

// Builds the null-terminated char* array that posix_spawn expects. The pointers stay valid only
// while `strings` is neither changed nor destroyed.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

// strtoul must consume the whole entry name, so non-numeric entries such as "self" are skipped.
std::vector<ProcessInfo> ListProcesses() {
    std::vector<ProcessInfo> processes;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return processes;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0') continue;
        ProcessInfo info;
        if (ReadProcess(static_cast<std::uint32_t>(pid), info))
            processes.push_back(std::move(info));
    }
    ::closedir(proc);
    return processes;
}

// Returns the pid of the first accepted process in directory order, or 0 when none is accepted or
// /proc cannot be opened.
std::uint32_t FindProcess(const std::function<bool(const std::string& name)>& matches) {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return 0;
    std::uint32_t found = 0;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0') continue;
        if (OfferProcess(::dirfd(proc), entry->d_name, matches)) {
            found = static_cast<std::uint32_t>(pid);
            break;
        }
    }
    ::closedir(proc);
    return found;
}

// A pid of 0 is never reported as an existing process.
bool ProcessExists(std::uint32_t pid) {
    ProcessInfo info;
    return pid != 0 && ReadProcess(pid, info);
}

// The trailing NUL adds no empty argument, but an empty argument in the middle is kept: "a\0\0b\0"
// gives "a", "" and "b".
std::vector<std::string> ProcessArguments(std::uint32_t pid) {
    std::string cmdline;
    if (ReadWholeFile("/proc/" + std::to_string(pid) + "/cmdline", cmdline) != 0) return {};
    std::vector<std::string> arguments;
    for (std::size_t start = 0; start < cmdline.size();) {
        const std::size_t end = std::min(cmdline.find('\0', start), cmdline.size());
        arguments.emplace_back(cmdline, start, end - start);
        start = end + 1;
    }
    return arguments;
}

// The process's working directory; empty when it cannot be read.
std::string ProcessDirectory(std::uint32_t pid) {
    return ReadLink("/proc/" + std::to_string(pid) + "/cwd");
}

// Returns the child's pid, or -1 with `error` set to posix_spawn's error number. An empty argv
// runs the executable with its path as the only argument. posix_spawn takes the executable as a
// path and does not search PATH for it.
pid_t SpawnProcess(const SpawnRequest& request, int& error) {
    std::vector<std::string> argv =
        request.argv.empty() ? std::vector<std::string>{request.executable} : request.argv;
    auto args = PointersTo(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!request.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.directory.c_str());
    // A descriptor duplicated onto itself loses its close-on-exec flag in the
    // child only.
    if (request.passDescriptor >= 0)
        posix_spawn_file_actions_adddup2(&actions, request.passDescriptor, request.passDescriptor);
    // The program starts with no signal blocked and every signal at its
    // default, whatever this process blocks or handles on its own threads.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (request.ownProcessGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // A process group of 0 makes the child the leader of a new group whose id is its own pid.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    std::vector<std::string> environment = ChildEnvironment();
    auto environmentPointers = PointersTo(environment);
    pid_t pid = -1;
    error = ::posix_spawn(&pid, request.executable.c_str(), &actions, &attributes, args.data(),
                          environmentPointers.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

namespace {

// How often a wait looks at the stop request.
constexpr int kStopCheckMilliseconds = 100;

// Waits until the process behind the pidfd has ended; false when a stop
// request came first.
bool AwaitEnd(int pidfd) {
    // A pidfd becomes readable when its process ends. Each poll lasts at most 100 ms, then the
    // stop request is checked.
    pollfd poller{pidfd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&poller, 1, kStopCheckMilliseconds);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;  // nothing left to wait on
        if (StopRequested()) return false;
    }
}

// Returns -1 where the kernel has no pidfd_open.
int OpenPidfd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

}  // namespace

// Returns the exit code, 128 plus the signal number for a child killed by a signal (SIGKILL gives
// 137), kChildWaitStopped after a stop request, or -1. With a pidfd the process has already ended
// when waitpid runs, so the blocking waitpid returns at once and reaps it. A stop request returns
// without reaping the child.
int WaitForChild(pid_t pid) {
    const int fd = OpenPidfd(pid);
    if (fd >= 0) {
        const bool ended = AwaitEnd(fd);
        ::close(fd);
        if (!ended) return kChildWaitStopped;
    }
    // Without a pidfd (kernels before 5.3) the wait looks in slices, so that
    // a stop request still ends it.
    const int options = fd >= 0 ? 0 : WNOHANG;
    int status = 0;
    for (;;) {
        const pid_t reaped = ::waitpid(pid, &status, options);
        if (reaped == pid) break;
        if (reaped < 0 && errno != EINTR) return -1;
        if (reaped == 0) {
            if (StopRequested()) return kChildWaitStopped;
            ::poll(nullptr, 0, kStopCheckMilliseconds);
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Blocks until the child is reaped, retrying after signals; the exit status is discarded.
void ReapChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Works for any process, not only a child, and does not reap it. Returns false only when no pidfd
// could be opened; a stop request also ends the wait and still returns true.
bool WaitForExit(pid_t pid) {
    const int fd = OpenPidfd(pid);
    if (fd < 0) return false;
    AwaitEnd(fd);
    ::close(fd);
    return true;
}

// Returns the fully resolved target of a symbolic link; empty when `path` is not a link or
// realpath fails, for example on a dangling link.
std::string ResolveLink(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return {};
    std::string target(resolved);
    std::free(resolved);
    return target;
}

}  // namespace platform
