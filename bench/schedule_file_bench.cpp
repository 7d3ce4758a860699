// Saving and loading a schedule of 10,000 tasks: the whole file (archive,
// temp file, sync, rename; read and parse) and the archive alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "scheduler/actions/run_program.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/triggers/schedule_triggers.h"

namespace {

constexpr int kTasks = 10000;

// The static is built once, on first use, and shared by all four benchmarks, so building the
// 10,000 tasks is never timed.
CScheduler& Schedule() {
    static CScheduler scheduler = [] {
        CScheduler s;
        for (int i = 0; i < kTasks; ++i) {
            CTask task;
            task.SetDescription("Task number " + std::to_string(i));
            task.SetComment("a task of the benchmark schedule");
            task.SetTranslationString("%TARGET%", "/srv/data/" + std::to_string(i));
            CDaily daily;
            CInterval interval(0, 0, 15, 0, 1);
            interval.SetTimeRange(1);
            COnce once;
            const CBaseTrigger* triggers[] = {&daily, &interval, &once};
            // i % 3 rotates the trigger kind: 3334 daily, 3333 interval and 3333 once tasks.
            task.SetTrigger(triggers[i % 3]);
            CRunProgram program;
            program.SetCommandLine("/usr/bin/backup --to %TARGET%");
            task.AddAction(program);
            COrvandelMacro macro;
            macro.SetCommandLine("/home/me/macros/report.ov");
            task.AddAction(macro);
            s.AddTask(task);
        }
        return s;
    }();
    return scheduler;
}

std::string TempPath() {
    // TMPDIR wins over /tmp when it is set; the pid in the name keeps concurrent runs from sharing
    // one file.
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/bench-schedule-" +
           std::to_string(::getpid()) + ".tdw";
}

void BM_SaveScheduleFile(benchmark::State& state) {
    CScheduler& scheduler = Schedule();
    const std::string path = TempPath();
    // Every iteration rewrites the same path; the unlink comes after the loop, so it is not timed.
    for (auto _ : state)
        if (!scheduler.SaveAs(path)) state.SkipWithError("save failed");
    ::unlink(path.c_str());
}

void BM_OpenScheduleFile(benchmark::State& state) {
    const std::string path = TempPath();
    // The file is written once before the loop, so only opening and parsing are timed; each
    // iteration parses into a fresh, empty CScheduler.
    if (!Schedule().SaveAs(path)) state.SkipWithError("save failed");
    for (auto _ : state) {
        CScheduler opened;
        if (!opened.Open(path)) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(opened.GetTaskCount());
    }
    ::unlink(path.c_str());
}

void BM_WriteArchive(benchmark::State& state) {
    // Serialising to bytes alone leaves out the temp file, sync and rename, so the gap to
    // BM_SaveScheduleFile is the file cost.
    for (auto _ : state) benchmark::DoNotOptimize(WriteArchiveObject(Schedule()));
}

void BM_ReadArchive(benchmark::State& state) {
    const std::string bytes = WriteArchiveObject(Schedule());
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(ReadArchiveObject(bytes, CScheduler::classCScheduler, error));
    }
    // file_bytes reports the archive size next to the timings.
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

// Milliseconds, because every iteration handles all 10,000 tasks.
BENCHMARK(BM_SaveScheduleFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenScheduleFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadArchive)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
