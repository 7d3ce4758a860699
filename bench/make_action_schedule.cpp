// Writes a schedule of interval tasks for bench/macro_action_bench.sh:
//
//   bench_make_action_schedule <file> <tasks> <interval s> <first epoch s> <out dir> macro|program
//
// Task i is due once, at first + i * interval / tasks (whole seconds). Its
// one action appends "x" to <out dir>/<i>: as a
// macro action, through the one-line macro <out dir>/macros/<i>.ov run by
// ov; as a program action, through /bin/sh. The file's modification time
// marks the moment the work was done.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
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

std::unique_ptr<CBaseAction> Action(bool macro, const std::string& outDir, long i) {
    const std::string marker = outDir + "/" + std::to_string(i);
    if (!macro) {
        CRunProgram program;
        program.SetCommandLine("/bin/sh -c \"echo x >> '" + marker + "'\"");
        return program.Clone();
    }
    const std::string file = outDir + "/macros/" + std::to_string(i) + ".ov";
    std::ofstream(file) << "WriteToFile(\"" << marker << "\",\"x\")\r\n";
    COrvandelMacro action;
    action.SetCommandLine(file);
    return action.Clone();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: %s <file> <tasks> <interval s> <first epoch s> <out dir> "
                     "macro|program\n",
                     argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const long tasks = std::atol(argv[2]);
    const long interval = std::atol(argv[3]);
    const std::time_t first = std::atoll(argv[4]);
    const std::string outDir = argv[5];
    const bool macro = std::string(argv[6]) == "macro";
    ::mkdir((outDir + "/macros").c_str(), 0700);
    CScheduler scheduler;
    for (long i = 0; i < tasks; ++i) {
        COnce trigger;
        trigger.SetNextScheduledTime(LocalTime(first + i * interval / tasks));
        CTask task;
        task.SetID(static_cast<int>(i + 1));
        task.SetDescription("Task " + std::to_string(i));
        task.SetTrigger(&trigger);
        task.AddAction(*Action(macro, outDir, i));
        scheduler.SetTask(task);
    }
    return scheduler.SaveAs(file) ? 0 : 1;
}
