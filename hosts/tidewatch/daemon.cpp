// The daemon: one scheduler on the schedule file. A reload reads the file
// into a new scheduler first, so that a file that has become unreadable
// leaves the running one as it is; the old scheduler stops firing at once,
// is not saved (the file is the newer truth), and its running tasks finish
// before it goes.
//
// SIGHUP, SIGTERM and SIGINT are taken by the main thread (sigtimedwait),
// not by a handler. The process-wide stop request (platform::RequestStop)
// ends every wait that heeds it, a running task's among them, so it is set
// only when the grace period is over, as the running tasks are aborted.
// Until then nothing of the loop waits on it: the loop ends on its own stop
// event, a trigger's check program is killed when the loop stops, and a
// reload reads at most the schedule's size limit from a regular file. A
// second SIGTERM or SIGINT cuts the grace period short.
#include "daemon.h"

#include <chrono>
#include <csignal>
#include <list>
#include <memory>

#include "commands.h"
#include "platform/display.h"
#include "platform/stop_request.h"
#include "remote_control.h"
#include "report.h"
#include "scheduler/tasks/scheduler.h"
#include "soap_serving.h"

namespace tidewatch {
namespace {

constexpr int kSignalWaitMs = 200;
// A daemon outlives X sessions: a display lost (logged out, server
// restarted) is tried again this often.
constexpr std::chrono::seconds kDisplayReconnectInterval{10};

std::string Describe(const CTask* task) {
    return std::to_string(task->GetID()) + " " + task->GetDescription();
}

// The schedule's own hot key pauses the schedule, and a second press sets
// it running again.
void ToggleByHotKey(CScheduler& scheduler) {
    if (scheduler.IsRunning()) {
        scheduler.Pause(scheduler.IsBeep());
        Say("Schedule paused by its hot key");
    } else {
        scheduler.Run(scheduler.IsBeep());
        Say("Schedule running again by its hot key");
    }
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
    scheduler->SetRunEndFunction([](HWND, CTask* task) {
        const std::string failure = task->GetFailureText();
        if (!failure.empty()) Complain("Task " + Describe(task) + " failed: " + failure);
    });
    scheduler->SetSaveFailureFunction([](const std::string& reason) { Complain(reason); });
    scheduler->SetHotKeyFunction(ToggleByHotKey);
    return scheduler;
}

void Start(CScheduler& scheduler) {
    // A file saved while running says so already; the daemon runs either way.
    scheduler.StartThread();
    scheduler.Continue();
}

sigset_t ControlSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

bool StopSignalArrived(const sigset_t& signals, int waitMs) {
    const timespec wait{0, waitMs * 1000000L};
    const int signal = sigtimedwait(&signals, nullptr, &wait);
    return signal == SIGTERM || signal == SIGINT;
}

// True when every running task ended within the grace period, false when
// it ran out or another stop signal came.
bool WaitOutGrace(CScheduler& scheduler, int graceSeconds, const sigset_t& signals) {
    for (long long leftMs = graceSeconds * 1000LL; leftMs > 0; leftMs -= kSignalWaitMs) {
        if (scheduler.WaitForRunningTasks(0)) return true;
        if (StopSignalArrived(signals, kSignalWaitMs)) return false;
    }
    return scheduler.WaitForRunningTasks(0);
}

// Stops firing, lets running tasks go on for the grace period, then aborts
// them (their programs are ended with them).
void Shutdown(CScheduler& scheduler, int graceSeconds, bool save, const sigset_t& signals) {
    scheduler.Stop(0);
    if (!save) scheduler.ForgetUnsavedRuns();
    scheduler.StopThread();
    if (!WaitOutGrace(scheduler, graceSeconds, signals)) {
        Say("Aborting the tasks still running after " + std::to_string(graceSeconds) + " s");
        platform::RequestStop();
        scheduler.AbortRunningTasks();
    }
    if (save) scheduler.SavePendingRuns();
}

}  // namespace

int RunDaemon(const Options& options) {
    // Blocked before any thread starts, so that only this thread takes them.
    const sigset_t signals = ControlSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    platform::SetDisplayReconnectInterval(kDisplayReconnectInterval);

    std::unique_ptr<CScheduler> scheduler = LoadSchedule(options.file);
    if (!scheduler) return kExitBadSchedule;
    // A service that cannot start stops the daemon before any task runs.
    SoapServing soap;
    if (options.soap && !soap.Start(options, *scheduler)) return kExitUsage;
    Start(*scheduler);
    Say("Running " + options.file + " with " + std::to_string(scheduler->GetTaskCount()) +
        " tasks");
    // Its connections act on the scheduler: it ends before any scheduler.
    RemoteControl remote(options);
    if (!remote.Start(*scheduler)) {
        Shutdown(*scheduler, options.graceSeconds, true, signals);
        return kExitUsage;
    }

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
            remote.Stop();
            scheduler->Stop(0);
            scheduler->ForgetUnsavedRuns();
            scheduler->StopThread();
            retiring.push_back(std::move(scheduler));
            scheduler = std::move(reloaded);
            if (options.soap) soap.Serve(*scheduler);
            Start(*scheduler);
            if (!remote.Start(*scheduler)) Complain("Remote control is off until the next reload");
            Say("Reloaded " + options.file + " with " + std::to_string(scheduler->GetTaskCount()) +
                " tasks");
        } else if (signal == SIGTERM || signal == SIGINT) {
            Say("Stopping");
            soap.Stop();
            remote.Stop();
            Shutdown(*scheduler, options.graceSeconds, true, signals);
            for (auto& old : retiring) Shutdown(*old, 0, false, signals);
            Say("Stopped");
            return 0;
        }
    }
}

}  // namespace tidewatch
