#include "commands/program_kill.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <vector>

#include "common/logging.h"
#include "common/process_mgr.h"
#include "engine/macro.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a program may take to end after being asked, before it is killed.
constexpr std::chrono::milliseconds kGraceTime{3000};
// How long a killed program may take to vanish.
constexpr std::chrono::milliseconds kKillTime{2000};
constexpr int kWaitStepMs = 50;

struct Target {
    pid_t pid = -1;
    int pidfd = -1;
};

std::string FileNameOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool Ended(const Target& target) {
    pollfd poller{target.pidfd, POLLIN, 0};
    return ::poll(&poller, 1, 0) != 0;
}

// Sends the signal to each target that still runs; false when one refused.
bool Signal(std::vector<Target>& targets, int signal, const std::string& program) {
    bool all = true;
    for (const Target& target : targets) {
        if (Ended(target)) continue;
        if (::syscall(SYS_pidfd_send_signal, target.pidfd, signal, nullptr, 0) == 0) continue;
        if (errno == ESRCH) continue;
        LogError("Error killing program " + program + " (process " + std::to_string(target.pid) +
                 "): " + std::strerror(errno));
        all = false;
    }
    return all;
}

// Waits until every target has ended or the time is up.
bool AllEndWithin(CMacro& macro, const std::vector<Target>& targets,
                  std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        bool all = true;
        for (const Target& target : targets) all = all && Ended(target);
        if (all) return true;
        if (macro.IsStopping() || Clock::now() >= deadline) return false;
        ::poll(nullptr, 0, kWaitStepMs);
    }
}

}  // namespace

bool KillProgramsNamed(CMacro& macro, const std::string& program) {
    const std::string name = FileNameOf(program);
    std::vector<Target> targets;
    for (const unsigned long pid : CProcessMgr().FindRunningPrograms(name)) {
        if (static_cast<pid_t>(pid) == ::getpid()) continue;
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
        if (pidfd >= 0) targets.push_back({static_cast<pid_t>(pid), pidfd});
    }
    bool ended = false;
    if (!targets.empty()) {
        Signal(targets, SIGTERM, name);
        ended = AllEndWithin(macro, targets, kGraceTime);
        if (!ended && !macro.IsStopping()) {
            Signal(targets, SIGKILL, name);
            ended = AllEndWithin(macro, targets, kKillTime);
        }
    }
    for (const Target& target : targets) ::close(target.pidfd);
    if (!ended && !targets.empty()) LogError("Error killing program " + name);
    return ended;
}
