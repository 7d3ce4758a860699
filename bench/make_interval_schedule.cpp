// Writes schedules for the daemon benches. Interval tasks, for
// bench/tidewatch_bench.sh:
//
//   bench_make_interval_schedule <file> <tasks> <interval s> <first epoch s> <out file>
//
// Task i is first due at first + i * interval / tasks (whole seconds) and
// then every interval. Event tasks, for bench/event_trigger_bench.sh:
//
//   bench_make_interval_schedule <file> events <directory root> <directories> <windows>
//                                <check interval s> <out file>
//
// Task i (below <directories>) fires when a name appears in <root>/<i>, with
// the given check interval (-1 keeps the trigger's own default); the next
// <windows> tasks wait for a window whose title never appears. Either way a
// task's action appends "i <epoch seconds with fraction>" to the out file
// (bash's EPOCHREALTIME, so no second program starts).
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "scheduler/actions/run_program.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/triggers/application_trigger.h"
#include "scheduler/triggers/directory_change_trigger.h"
#include "scheduler/triggers/schedule_triggers.h"

namespace {

constexpr int kIntervalArguments = 6;
constexpr int kEventArguments = 8;

COleDateTime LocalTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return COleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
}

void AddStampingTask(CScheduler& scheduler, long i, CBaseTrigger& trigger, const std::string& out) {
    CRunProgram action;
    action.SetCommandLine("bash -c \"echo " + std::to_string(i) + " $EPOCHREALTIME >> '" + out +
                          "'\"");
    CTask task;
    task.SetID(static_cast<int>(i + 1));
    task.SetDescription("Task " + std::to_string(i));
    task.SetTrigger(&trigger);
    task.AddAction(action);
    scheduler.SetTask(task);
}

int WriteIntervalSchedule(char** argv) {
    const long tasks = std::atol(argv[2]);
    const long interval = std::atol(argv[3]);
    const std::time_t first = std::atoll(argv[4]);
    CScheduler scheduler;
    for (long i = 0; i < tasks; ++i) {
        CInterval trigger(0, 0, 0, static_cast<int>(interval), 1);
        trigger.SetNextScheduledTime(LocalTime(first + i * interval / tasks));
        AddStampingTask(scheduler, i, trigger, argv[5]);
    }
    return scheduler.SaveAs(argv[1]) ? 0 : 1;
}

int WriteEventSchedule(char** argv) {
    const std::string root = argv[3];
    const long directories = std::atol(argv[4]);
    const long windows = std::atol(argv[5]);
    const int checkSeconds = std::atoi(argv[6]);
    CScheduler scheduler;
    for (long i = 0; i < directories; ++i) {
        CDirectoryChangeTrigger trigger;
        trigger.SetPathName(root + "/" + std::to_string(i));
        trigger.SetNotifyFilter(CDirectoryChangeTrigger::notifyFileName);
        if (checkSeconds >= 0) trigger.SetCheckInterval(COleDateTimeSpan(0, 0, 0, checkSeconds));
        AddStampingTask(scheduler, i, trigger, argv[7]);
    }
    for (long i = directories; i < directories + windows; ++i) {
        CApplicationTrigger trigger;
        trigger.SetApplicationName("No window is called this " + std::to_string(i));
        trigger.SetOperation(CApplicationTrigger::opRunning);
        AddStampingTask(scheduler, i, trigger, argv[7]);
    }
    return scheduler.SaveAs(argv[1]) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == kIntervalArguments) return WriteIntervalSchedule(argv);
    if (argc == kEventArguments && std::string(argv[2]) == "events")
        return WriteEventSchedule(argv);
    std::fprintf(stderr,
                 "usage: %s <file> <tasks> <interval s> <first epoch s> <out file>\n"
                 "       %s <file> events <directory root> <directories> <windows> "
                 "<check interval s, -1 for the default> <out file>\n",
                 argv[0], argv[0]);
    return 2;
}
