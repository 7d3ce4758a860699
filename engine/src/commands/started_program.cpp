#include "commands/started_program.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "commands/elf_libraries.h"
#include "common/argument_vector.h"
#include "common/command_line.h"
#include "common/drive_map.h"
#include "common/text_case.h"
#include "dialogs/dialog_pump.h"
#include "engine/macro.h"
#include "platform/display.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/window_control.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kFirstWindowLimit{20};
// How often a wait looks at the stop request and at new windows.
constexpr int kWaitStepMs = 50;

// The one followed program. Replacing it lets the old one go: it is reaped in
// the background so that it never lingers as a zombie.
struct Followed {
    std::mutex mutex;
    pid_t pid = -1;
    int pidfd = -1;

    void Forget() {
        if (pidfd >= 0) ::close(pidfd);
        pid = -1;
        pidfd = -1;
    }
    void Replace(pid_t newPid) {
        if (pid > 0) {
            const pid_t old = pid;
            std::thread([old] { platform::ReapChild(old); }).detach();
        }
        Forget();
        pid = newPid;
        pidfd = static_cast<int>(::syscall(SYS_pidfd_open, newPid, 0));
    }
};

Followed& TheFollowed() {
    static Followed followed;
    return followed;
}

// True when the process behind `pidfd` has ended, waiting up to `ms`.
bool EndedWithin(int pidfd, int ms) {
    pollfd poller{pidfd, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&poller, 1, ms)) < 0 && errno == EINTR) {
    }
    return ready != 0;  // an error counts as ended: nothing left to wait for
}

HWND FirstWindowOf(pid_t pid) {
    // Listed first: the list holds the display while it calls a visitor. A
    // window counts once it is shown: a state given before would be undone
    // by the program's own first map.
    for (const platform::TopLevelWindow& window : platform::ListTopLevelWindows())
        if (window.visible &&
            platform::WindowProcessId(window.id) == static_cast<unsigned long>(pid))
            return window.id;
    return kNoWindow;
}

void ApplyStartState(HWND window, StartState state) {
    switch (state) {
        case StartState::Normal:
            return;  // as the program shows itself
        case StartState::Minimized:
            platform::ShowWindow(window, platform::ShowCommand::Minimize);
            return;
        case StartState::Maximized:
            platform::ShowWindow(window, platform::ShowCommand::Maximize);
            return;
        case StartState::Hidden:
            platform::ShowWindow(window, platform::ShowCommand::Hide);
            return;
    }
}

void AwaitFirstWindow(CMacro& macro, pid_t pid, int pidfd, StartState state) {
    const Clock::time_point deadline = Clock::now() + kFirstWindowLimit;
    while (!macro.IsStopping() && Clock::now() < deadline) {
        if (const HWND window = FirstWindowOf(pid); window != kNoWindow) {
            ApplyStartState(window, state);
            return;
        }
        if (EndedWithin(pidfd, kWaitStepMs)) return;
        PumpDialogEvents();
    }
}

std::string ProgramFile(const std::string& name) {
    const std::optional<std::string> native = NativePath(name);
    return platform::SearchProgram(native ? *native : name);
}

}  // namespace

std::optional<StartState> ParseStartState(const std::string& keyword) {
    if (keyword.empty() || EqualsNoCase(keyword, "Normal")) return StartState::Normal;
    if (EqualsNoCase(keyword, "Minimized")) return StartState::Minimized;
    if (EqualsNoCase(keyword, "Maximized")) return StartState::Maximized;
    if (EqualsNoCase(keyword, "Hidden")) return StartState::Hidden;
    return std::nullopt;
}

ProgramCommand ResolveProgramCommand(const std::string& command) {
    ProgramCommand result;
    std::vector<std::string> argv = SplitArguments(command);
    if (argv.empty()) return result;
    result.executable = ProgramFile(argv[0]);
    if (result.executable.empty()) {
        // An unquoted path with blanks: the longest start that names a program.
        const TCommandLine line(command.c_str());
        result.executable = ProgramFile(line.GetProgram());
        if (result.executable.empty()) return result;
        argv = SplitArguments(line.GetParameters());
        argv.insert(argv.begin(), line.GetProgram());
    }
    result.argv = std::move(argv);
    return result;
}

int StartProgram(CMacro& macro, const std::string& executable, const std::vector<std::string>& argv,
                 StartState state) {
    platform::SpawnRequest request;
    request.executable = executable;
    request.argv = argv;
    int error = 0;
    const pid_t pid = platform::SpawnProcess(request, error);
    if (pid < 0) return error != 0 ? error : ENOEXEC;
    Followed& followed = TheFollowed();
    int pidfd = -1;
    {
        std::lock_guard<std::mutex> lock(followed.mutex);
        followed.Replace(pid);
        pidfd = ::dup(followed.pidfd);
    }
    if (pidfd < 0) return 0;
    // Only a windowed program is worth waiting for, and only with a display.
    if (platform::DisplayNamed() && ProgramUsesDisplay(executable) && platform::DisplayAvailable())
        AwaitFirstWindow(macro, pid, pidfd, state);
    ::close(pidfd);
    return 0;
}

std::optional<std::uint32_t> WaitForStartedProgram(CMacro& macro, std::optional<std::uint32_t> ms) {
    Followed& followed = TheFollowed();
    std::unique_lock<std::mutex> lock(followed.mutex);
    const pid_t pid = followed.pid;
    if (pid <= 0) return std::nullopt;
    if (followed.pidfd < 0) {
        // No pidfd (an old kernel): the engine's own wait on the child.
        std::uint32_t code = 0;
        if (!macro.WaitForProgram(pid, ms.value_or(0xFFFFFFFFu), &code)) return std::nullopt;
        followed.Forget();
        return code;
    }
    const Clock::time_point start = Clock::now();
    for (;;) {
        if (macro.IsStopping()) return std::nullopt;
        int step = kWaitStepMs;
        if (ms) {
            const auto spent =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            if (spent >= static_cast<long long>(*ms) && !EndedWithin(followed.pidfd, 0))
                return std::nullopt;
            step = static_cast<int>(std::min<long long>(step, std::max<long long>(0, *ms - spent)));
        }
        if (EndedWithin(followed.pidfd, step)) break;
        PumpDialogEvents();
    }
    const int code = platform::WaitForChild(pid);
    followed.Forget();
    return static_cast<std::uint32_t>(code);
}

pid_t StartedProgramId() {
    Followed& followed = TheFollowed();
    std::lock_guard<std::mutex> lock(followed.mutex);
    return followed.pid;
}
