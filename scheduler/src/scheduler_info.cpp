/*
 * Names the scheduler, with the version macro appended.
 */
#include "scheduler/scheduler_info.h"

#include "common/version.h"

std::string SchedulerDescription() {
    return std::string("VeskSched ") + ORVANDEL_VERSION;
}
