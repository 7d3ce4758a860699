#pragma once
// The task list of `tidewatch --list`: a table for people, TOML or JSON for
// programs.
#include "options.h"
#include "scheduler/tasks/scheduler.h"

namespace tidewatch {

void PrintTaskList(const CScheduler& scheduler, ListFormat format);

}  // namespace tidewatch
