/*
 * Checks vesksys's two arguments in order: first the operation code, against a table of four digit
 * strings, and then the force flag, which must be exactly 0 or 1.
 */
#include "arguments.h"

namespace {

constexpr std::size_t kArgumentCount = 2;

std::optional<SystemOperationType> TypeOf(const std::string& text) {
    // Matched as whole strings, so "02" or "2 " is rejected rather than read as a number.
    const std::pair<const char*, SystemOperationType> types[] = {
        {"2", SystemOperationType::kReboot},
        {"3", SystemOperationType::kShutdown},
        {"4", SystemOperationType::kLogoff},
        {"5", SystemOperationType::kPowerOff},
    };
    for (const auto& [name, type] : types)
        if (text == name) return type;
    return std::nullopt;
}

}  // namespace

std::optional<SystemOperationRequest> ParseSystemOperationArguments(
    const std::vector<std::string>& arguments, std::string& error) {
    if (arguments.size() != kArgumentCount) {
        error = "two arguments expected: the operation and the force flag";
        return std::nullopt;
    }
    const std::optional<SystemOperationType> type = TypeOf(arguments[0]);
    if (!type) {
        error = "\"" + arguments[0] + "\" is no system operation (2 reboot, 3 shutdown, " +
                "4 logoff, 5 power off)";
        return std::nullopt;
    }
    if (arguments[1] != "0" && arguments[1] != "1") {
        error = "\"" + arguments[1] + "\" is no force flag (0 or 1)";
        return std::nullopt;
    }
    // Only "1" forces; the check above has already ruled out anything but "0" and "1".
    return SystemOperationRequest{*type, arguments[1] == "1"};
}
