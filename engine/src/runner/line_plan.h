#pragma once
// A line parsed once and kept: its tokens before variable replacement, its
// catalogue record, and (built on first use) the plans of the parameters
// that run as commands.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/macro_line.h"

struct LinePlan {
    ParsedLine parsed;
    int id = 0;  // catalogue id, 0 when the name is unknown
    // Index n-1: the plan of parameter n run as a command (null until used).
    mutable std::vector<std::unique_ptr<LinePlan>> nested;
};

std::unique_ptr<LinePlan> BuildLinePlan(std::string_view line);
