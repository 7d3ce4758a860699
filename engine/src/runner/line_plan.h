#pragma once
// A line parsed once and kept: its tokens before variable replacement, its
// catalogue record, and (built on first use) the plans of the parameters
// that run as commands.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/macro_line.h"

struct LinePlan {
    ParsedLine parsed;
    int id = 0;  // catalogue id, 0 when the name is unknown
    // The syntax check, as far as it does not depend on variables: an error
    // found before any nested parameter is checked (102, 112), the numbers
    // of the parameters checked as commands, in order, and an error found
    // after them (113).
    std::uint32_t errorBeforeNested = 0;
    std::vector<int> nestedChecks;
    std::uint32_t errorAfterNested = 0;
    // Index n-1: the plan of parameter n run as a command (null until used).
    mutable std::vector<std::unique_ptr<LinePlan>> nested;
};

std::unique_ptr<LinePlan> BuildLinePlan(std::string_view line);
