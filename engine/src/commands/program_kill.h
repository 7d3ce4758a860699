#pragma once
// Ending every running program with a given file name.
#include <string>

class CMacro;

// Asks each matching process (never this one) to end, then kills those that
// are still there after a grace time. True when every one of them ended;
// false when none runs or one could not be ended (the reason is logged).
bool KillProgramsNamed(CMacro& macro, const std::string& program);
