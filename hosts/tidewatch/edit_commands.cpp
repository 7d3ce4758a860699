// Changes to a schedule file from the shell: each reads the file, changes
// it and writes it back atomically, never over a save that came in between
// (a running daemon records its runs in the file): then it starts again on
// the newer file. A daemon running the file is told to reload it.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "add_task.h"
#include "commands.h"
#include "daemon_signal.h"
#include "report.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/text/schedule_toml.h"
#include "text_commands.h"

namespace tidewatch {
namespace {

constexpr int kAttempts = 3;

// The message of an error in generated text, without its meaningless place.
std::string WithoutPlace(const std::string& error, const std::string& name) {
    if (error.rfind(name + ":", 0) != 0) return error;
    const std::size_t end = error.find(": ", name.size() + 1);
    return end == std::string::npos ? error : error.substr(end + 2);
}

int AddTask(CScheduler& scheduler, const Options& options, std::string& done) {
    std::string text, error;
    if (!AddedTaskText(options.add, COleDateTime::GetCurrentTime(), text, error)) {
        Complain(error);
        return kExitUsage;
    }
    const std::unique_ptr<CTask> task = schedule_text::ImportTask(text, "--add", error);
    if (!task) {
        Complain("--add: " + WithoutPlace(error, "--add"));
        return kExitUsage;
    }
    done = "Added task " + std::to_string(scheduler.AddTask(*task));
    return 0;
}

int ChangeTask(CScheduler& scheduler, const Options& options, std::string& done) {
    CTask* task = nullptr;
    if (!scheduler.GetTask(options.taskId, task)) {
        const std::string& where = options.file.empty() ? options.remoteUrl : options.file;
        Complain("No task with the ID " + std::to_string(options.taskId) + " in " + where);
        return kExitNoSuchTask;
    }
    const std::string id = std::to_string(options.taskId);
    switch (options.mode) {
        case Mode::enable:
        case Mode::disable:
            task->SetEnabled(options.mode == Mode::enable ? 1 : 0);
            done = (options.mode == Mode::enable ? "Enabled task " : "Disabled task ") + id;
            return 0;
        case Mode::remove:
            scheduler.DeleteTask(options.taskId);
            done = "Removed task " + id;
            return 0;
        default:
            break;
    }
    std::string error;
    const std::unique_ptr<CTask> changed = schedule_text::ChangeTask(*task, options.setting, error);
    if (!changed) {
        Complain("--set " + options.setting + ": " + error);
        return kExitUsage;
    }
    scheduler.SetTask(*changed);
    done = "Changed task " + id;
    return 0;
}

}  // namespace

int ApplyEdit(CScheduler& scheduler, const Options& options, std::string& done) {
    return options.mode == Mode::add ? AddTask(scheduler, options, done)
                                     : ChangeTask(scheduler, options, done);
}

int EditSchedule(const Options& options) {
    for (int attempt = 1;; ++attempt) {
        CScheduler scheduler;
        const bool fresh = options.mode == Mode::add && !std::filesystem::exists(options.file);
        if (!fresh && !scheduler.Open(options.file)) {
            Complain(scheduler.GetLastErrorText());
            return kExitBadSchedule;
        }
        std::string done;
        const int code = ApplyEdit(scheduler, options, done);
        if (code != 0) return code;
        if (fresh ? scheduler.SaveAs(options.file) : scheduler.Save()) {
            const int told = SignalDaemons(options.file, SIGHUP);
            std::printf("%s in %s%s\n", done.c_str(), options.file.c_str(),
                        told > 0 ? "; the running daemon reloads it" : "");
            return 0;
        }
        // Only a save that came in between is worth another go.
        const std::string& error = scheduler.GetLastErrorText();
        if (attempt == kAttempts || error.find("changed on disk") == std::string::npos) {
            Complain(error);
            return kExitBadSchedule;
        }
    }
}

}  // namespace tidewatch
