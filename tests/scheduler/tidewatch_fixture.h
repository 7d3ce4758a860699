#pragma once
// Running the real tidewatch program on schedule files the test writes:
// starting it with its output in a file, waiting for it, and the tasks the
// tests schedule.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "scheduler/actions/run_program.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/triggers/schedule_triggers.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace tidewatchtest {

using testsupport::Eventually;

// tidewatch with the given arguments, its output going to `output`, in the
// directory of `output` (where its error log lands).
pid_t StartTidewatch(const std::vector<std::string>& args, const std::string& output);
// Waits up to `seconds` for it to end: its exit code, or 128 + the signal
// that ended it; a program still running then is killed and -1 returned.
int WaitExit(pid_t pid, rusage* usage = nullptr, int seconds = 60);
// How often `needle` occurs in `text`.
int CountOf(const std::string& text, const std::string& needle);

CDosCommand Shell(const std::string& command, bool suspend = true);
COnce OnceAt(const COleDateTime& time);
CInterval EverySecond(const COleDateTime& first);

class Tidewatch : public ::testing::Test {
  protected:
    Tidewatch();

    struct Outcome {
        int code;
        std::string output;
    };
    Outcome Run(const std::vector<std::string>& args, rusage* usage = nullptr);

    int AddTask(const std::string& description, const CBaseTrigger& trigger,
                const std::vector<CDosCommand>& actions);
    // A task of any actions, run by hand (its trigger lies in the future).
    int AddManualTask(const std::string& description,
                      const std::vector<const CBaseAction*>& actions);
    // A task that appends "tick" to the returned file every second from now.
    std::string AddTickingTask();
    void Save(const std::string& path) { ASSERT_EQ(m_schedule.SaveAs(path), 1); }
    // The daemon's output has `text` within the usual wait.
    bool Says(const std::string& output, const std::string& text);

    testsupport::TempDir m_dir;
    CScheduler m_schedule;
};

}  // namespace tidewatchtest
