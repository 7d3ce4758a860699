#pragma once
// A schedule with a task of every time-trigger kind, every task field set
// away from its default, at a fixed "now".
#include <memory>

#include "scheduler/tasks/scheduler.h"

namespace testsupport {

// 12 December 2026 08:00:00, a Saturday.
COleDateTime FixtureNow();
std::unique_ptr<CScheduler> MakeSampleSchedule();
std::unique_ptr<CTask> MakeSampleTask();

}  // namespace testsupport
