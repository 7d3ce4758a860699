#include "scheduler/actions/program_process.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

int CProgramProcess::Start(const platform::SpawnRequest& request) {
    Release();
    platform::SpawnRequest inGroup = request;
    inGroup.ownProcessGroup = true;
    int error = 0;
    const pid_t pid = platform::SpawnProcess(inGroup, error);
    if (pid < 0) return error != 0 ? error : ENOEXEC;
    m_pid = pid;
    m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    return 0;
}

bool CProgramProcess::WaitEnded(int milliseconds) const {
    if (!Held()) return true;
    if (m_pidfd < 0) {
        // No pidfd (an old kernel): look without reaping.
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == m_pid;
    }
    pollfd poller{m_pidfd, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&poller, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

int CProgramProcess::Collect() {
    if (!Held()) return -1;
    const int code = platform::WaitForChild(m_pid);
    if (m_pidfd >= 0) ::close(m_pidfd);
    m_pid = -1;
    m_pidfd = -1;
    return code;
}

int CProgramProcess::End(int graceMs) {
    if (!Held()) return -1;
    // The whole group: a shell command's own children end with it.
    const pid_t group = m_pid;
    ::kill(-group, SIGTERM);
    if (!WaitEnded(graceMs)) ::kill(-group, SIGKILL);
    const int code = Collect();
    ::kill(-group, SIGKILL);  // children that outlived their shell
    return code;
}

void CProgramProcess::Release() {
    if (!Held()) return;
    if (m_pidfd >= 0) ::close(m_pidfd);
    const pid_t pid = m_pid;
    m_pid = -1;
    m_pidfd = -1;
    std::thread([pid] { platform::ReapChild(pid); }).detach();
}

int CProgramProcess::Follow(int milliseconds, std::uint32_t& exitCode, bool& unreadable) {
    unreadable = false;
    if (!Held()) return 0;
    if (!WaitEnded(milliseconds)) return 1;
    const int code = Collect();
    unreadable = code < 0;
    exitCode = unreadable ? 0 : static_cast<std::uint32_t>(code);
    return 0;
}
