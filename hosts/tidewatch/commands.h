#pragma once
// The one-shot commands: print the tasks, run one task.
#include "options.h"

namespace tidewatch {

// Exit codes of tidewatch itself (a task's own result is passed on as is).
inline constexpr int kExitUsage = 2;
inline constexpr int kExitBadSchedule = 3;
inline constexpr int kExitNoSuchTask = 4;
inline constexpr int kExitNoDaemon = 5;

int ListTasks(const Options& options);
int RunOneTask(const Options& options);

// A task's result as an exit code: its low 8 bits, but never 0 for a failure.
int ResultAsExitCode(std::uint32_t result);

}  // namespace tidewatch
