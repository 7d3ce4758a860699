// The daemon: one scheduler on the schedule file. A reload reads the file
// into a new scheduler first, so that a file that has become unreadable
// leaves the running one as it is; the old scheduler stops firing at once,
// is not saved (the file is the newer truth), and its running tasks finish
// before it goes.
#include "daemon.h"

#include <csignal>
#include <list>
#include <memory>

#include "commands.h"
#include "report.h"
#include "scheduler/tasks/scheduler.h"

namespace tidewatch {
namespace {

constexpr int kSignalWaitMs = 200;

std::string Describe(const CTask* task) {
    return std::to_string(task->GetID()) + " " + task->GetDescription();
}

std::unique_ptr<CScheduler> LoadSchedule(const std::string& file) {
    auto scheduler = std::make_unique<CScheduler>();
    if (!scheduler->Open(file)) {
        Complain(scheduler->GetLastErrorText());
        return nullptr;
    }
    scheduler->SetPreLaunchFunction(
        [](HWND, CTask* task) { Say("Starting task " + Describe(task)); });
    scheduler->SetTaskChangeFunction([](HWND, CTask* task) {
        Say("Task " + Describe(task) + " next runs " + task->GetNextRunTimeAsString());
    });
    return scheduler;
}

void Start(CScheduler& scheduler) {
    // A file saved while running says so already; the daemon runs either way.
    scheduler.StartThread();
    scheduler.Continue();
}

// Stops firing, lets running tasks go on for the grace period, then aborts
// them (their programs are ended with them).
void Shutdown(CScheduler& scheduler, int graceSeconds, bool save) {
    scheduler.Stop(0);
    if (!save) scheduler.ForgetUnsavedRuns();
    scheduler.StopThread();
    if (!scheduler.WaitForRunningTasks(graceSeconds * 1000)) {
        Say("Aborting the tasks still running after " + std::to_string(graceSeconds) + " s");
        scheduler.AbortRunningTasks();
    }
    if (save) scheduler.SavePendingRuns();
}

sigset_t ControlSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

int RunDaemon(const Options& options) {
    // Blocked before any thread starts, so that only this thread takes them.
    const sigset_t signals = ControlSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::unique_ptr<CScheduler> scheduler = LoadSchedule(options.file);
    if (!scheduler) return kExitBadSchedule;
    Start(*scheduler);
    Say("Running " + options.file + " with " + std::to_string(scheduler->GetTaskCount()) +
        " tasks");

    std::list<std::unique_ptr<CScheduler>> retiring;
    for (;;) {
        const timespec wait{0, kSignalWaitMs * 1000000L};
        const int signal = sigtimedwait(&signals, nullptr, &wait);
        retiring.remove_if([](const auto& old) { return old->WaitForRunningTasks(0); });
        if (signal == SIGHUP) {
            std::unique_ptr<CScheduler> reloaded = LoadSchedule(options.file);
            if (!reloaded) {
                Complain("Reload failed; the running schedule stays");
                continue;
            }
            scheduler->Stop(0);
            scheduler->ForgetUnsavedRuns();
            scheduler->StopThread();
            retiring.push_back(std::move(scheduler));
            scheduler = std::move(reloaded);
            Start(*scheduler);
            Say("Reloaded " + options.file + " with " + std::to_string(scheduler->GetTaskCount()) +
                " tasks");
        } else if (signal == SIGTERM || signal == SIGINT) {
            Say("Stopping");
            Shutdown(*scheduler, options.graceSeconds, true);
            for (auto& old : retiring) Shutdown(*old, 0, false);
            Say("Stopped");
            return 0;
        }
    }
}

}  // namespace tidewatch
