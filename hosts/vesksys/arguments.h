#pragma once
// The command line of vesksys: "vesksys TYPE FORCE", TYPE the system
// operation as schedules store it (2 reboot, 3 shutdown, 4 logoff, 5 power
// off), FORCE 0 or 1.
#include <optional>
#include <string>
#include <vector>

#include "scheduler/actions/system_operation.h"

struct SystemOperationRequest {
    SystemOperationType type = SystemOperationType::kReboot;
    bool force = false;
};

// Nothing, with the reason in `error`, for a command line that is not one.
std::optional<SystemOperationRequest> ParseSystemOperationArguments(
    const std::vector<std::string>& arguments, std::string& error);
