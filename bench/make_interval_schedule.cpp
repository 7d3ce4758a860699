// Writes a schedule of interval tasks for bench/tidewatch_bench.sh:
//
//   bench_make_interval_schedule <file> <tasks> <interval s> <first epoch s> <out file>
//
// Task i is first due at first + i * interval / tasks (whole seconds) and
// then every interval; its action appends "i <epoch seconds with fraction>"
// to the out file (bash's EPOCHREALTIME, so no second program starts).
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "scheduler/actions/run_program.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/triggers/schedule_triggers.h"

namespace {

COleDateTime LocalTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return COleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <file> <tasks> <interval s> <first epoch s> <out file>\n",
                     argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const long tasks = std::atol(argv[2]);
    const long interval = std::atol(argv[3]);
    const std::time_t first = std::atoll(argv[4]);
    const std::string out = argv[5];
    CScheduler scheduler;
    for (long i = 0; i < tasks; ++i) {
        CInterval trigger(0, 0, 0, static_cast<int>(interval), 1);
        trigger.SetNextScheduledTime(LocalTime(first + i * interval / tasks));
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
    return scheduler.SaveAs(file) ? 0 : 1;
}
