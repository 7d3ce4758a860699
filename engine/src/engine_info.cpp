/*
 * Joins the version with the scheduler's description to describe the engine.
 */
#include "engine/engine_info.h"

#include "common/version.h"
#include "scheduler/scheduler_info.h"

std::string EngineDescription() {
    return std::string("VeskOV ") + ORVANDEL_VERSION + " (" + SchedulerDescription() + ")";
}
