#pragma once
// Names the scheduler library and its version.
#include <string>

std::string SchedulerDescription();
