/*
 * Implements the one-shot commands on a schedule file opened into a new scheduler. If the file
 * fails to open, the scheduler's error is reported and kExitBadSchedule is returned. ListTasks
 * prints the tasks in the chosen format. RunOneTask runs one task by ID in the foreground, polling
 * its worker and aborting it on a stop request. ResultAsExitCode then turns the task's result into
 * the process exit code.
 */
#include "commands.h"

#include <csignal>
#include <cstdio>
#include <memory>

#include "list_formats.h"
#include "platform/stop_request.h"
#include "report.h"
#include "scheduler/tasks/scheduler.h"

namespace tidewatch {
namespace {

std::unique_ptr<CScheduler> OpenSchedule(const std::string& file) {
    auto scheduler = std::make_unique<CScheduler>();
    if (!scheduler->Open(file)) {
        Complain(scheduler->GetLastErrorText());
        return nullptr;
    }
    return scheduler;
}

}  // namespace

int ResultAsExitCode(std::uint32_t result) {
    if (result == 0) return 0;
    // Only the low 8 bits survive, and a failure whose low byte is zero becomes 1: 0x100 gives 1
    // and 0x1FF gives 255.
    const int low = static_cast<int>(result & 0xFF);
    return low != 0 ? low : 1;
}

int ListTasks(const Options& options) {
    const auto scheduler = OpenSchedule(options.file);
    if (!scheduler) return kExitBadSchedule;
    PrintTaskList(*scheduler, options.format);
    return 0;
}

int RunOneTask(const Options& options) {
    const auto scheduler = OpenSchedule(options.file);
    if (!scheduler) return kExitBadSchedule;
    CTask* task = nullptr;
    if (!scheduler->GetTask(options.taskId, task)) {
        Complain("No task with the ID " + std::to_string(options.taskId) + " in " + options.file);
        return kExitNoSuchTask;
    }
    // A stop request aborts the run; its programs are ended with it.
    // A run of one task has no grace period: a stop request ends it at once.
    platform::InstallStopSignals();
    Say("Running task " + std::to_string(task->GetID()) + " " + task->GetDescription());
    // Cleared first so that a task whose run sets no result reads as success.
    task->SetLastActionResult(0);  // a task without actions succeeds
    task->Run();
    // The worker is polled in steps of 100 so that a stop request is seen. After it, the task is
    // aborted and the worker is waited for before its result is read.
    while (!task->WaitForWorker(100)) {
        if (platform::StopRequested()) {
            task->SetAbort(1);
            task->WaitForWorker(-1);
            break;
        }
    }
    // An aborted run reports 128 plus SIGTERM, the code a shell shows for a process ended by
    // SIGTERM; with SIGTERM 15 that is 143.
    const std::uint32_t result = task->IsAbort() ? 128u + SIGTERM : task->GetLastActionResult();
    Say("Task " + std::to_string(task->GetID()) + " ended: " + task->GetLastResultAsString() +
        " (" + std::to_string(result) + ")");
    if (const std::string failure = task->GetFailureText(); !failure.empty())
        Complain("Task " + std::to_string(task->GetID()) + " failed: " + failure);
    return ResultAsExitCode(result);
}

}  // namespace tidewatch
