#include "scheduler/actions/kill_program.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <vector>

#include "common/process_mgr.h"
#include "platform/stop_request.h"

VESK_IMPLEMENT_SERIAL(CKillProgram, CBaseAction, 1);

namespace {

using Clock = std::chrono::steady_clock;

// How long a program may take to end after being asked, before it is killed.
constexpr std::chrono::milliseconds kGraceTime{3000};
// How long a killed program may take to vanish.
constexpr std::chrono::milliseconds kKillTime{2000};
constexpr int kWaitStepMs = 50;

// A process held by a pidfd, so that a pid used again meanwhile is never hit.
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

std::vector<Target> FindTargets(const std::string& name) {
    std::vector<Target> targets;
    for (const unsigned long pid : CProcessMgr().FindRunningPrograms(name)) {
        if (static_cast<pid_t>(pid) == ::getpid()) continue;
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
        if (pidfd >= 0) targets.push_back({static_cast<pid_t>(pid), pidfd});
    }
    return targets;
}

}  // namespace

std::string CKillProgram::GetLastResultAsString() const {
    switch (m_dwResult) {
        case kKilled:
            return "Success";
        case kNotKilled:
            return "Error";
        default:
            return "None";
    }
}

void CKillProgram::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(1);
    ar.String(m_strFileName);
}

void CKillProgram::Run() {
    const std::string name = FileNameOf(TranslateString(m_strFileName, false));
    if (name.empty()) {
        m_dwResult = kNotKilled;
        return;
    }
    std::vector<Target> targets = FindTargets(name);
    // Sends the signal to each target that still runs.
    const auto signal = [&](int number) {
        for (const Target& target : targets) {
            if (Ended(target)) continue;
            if (::syscall(SYS_pidfd_send_signal, target.pidfd, number, nullptr, 0) == 0 ||
                errno == ESRCH)
                continue;
            LogError("Error killing program " + name + " (process " + std::to_string(target.pid) +
                     "): " + std::strerror(errno));
        }
    };
    // Waits until every target has ended, the time is up, or the wait is
    // called off.
    const auto allEndWithin = [&](std::chrono::milliseconds limit) {
        const Clock::time_point deadline = Clock::now() + limit;
        for (;;) {
            bool all = true;
            for (const Target& target : targets) all = all && Ended(target);
            if (all) return true;
            if (IsAbort() || platform::StopRequested() || Clock::now() >= deadline) return false;
            ::poll(nullptr, 0, kWaitStepMs);
        }
    };
    bool ended = false;
    if (!targets.empty()) {
        signal(SIGTERM);
        ended = allEndWithin(kGraceTime);
        if (!ended && !IsAbort() && !platform::StopRequested()) {
            signal(SIGKILL);
            ended = allEndWithin(kKillTime);
        }
    }
    for (const Target& target : targets) ::close(target.pidfd);
    m_dwResult = ended ? kKilled : kNotKilled;
    // None running is no error worth a line; one that outlived the kill is.
    if (!ended && !targets.empty()) LogError("Error killing program " + name);
}
