#pragma once
// Ending the session or the system, and locking the screen, through logind
// on the system bus: what the system operation action and the macro
// session commands carry out.
#include <cstdint>
#include <string>

// The action types of a system operation, as schedules store them.
enum class SystemOperationType : int {
    kReboot = 2,
    kShutdown = 3,
    kLogoff = 4,
    kPowerOff = 5,
};

struct SystemOperationResult {
    bool ok = false;
    // On failure: an errno value (the bus error's), for the error line.
    std::uint32_t code = 0;
    std::string problem;
    // False when the system bus or libsystemd is missing altogether.
    bool available = true;
};

// Shutdown powers off: logind halts only on request, and a halted machine
// that stays on is not what a shutdown is asked for. Log off ends the
// caller's session, or every session of its user when it has none (a
// daemon). The requests are not interactive: no password prompt waits.
SystemOperationResult RunSystemOperation(SystemOperationType type);
// Without `force` a reboot or power-off is asked only when logind says it
// would be granted as it stands (CanReboot/CanPowerOff answer "yes"): a
// program's block on it, or a password it would need, fails the request
// instead of overriding it. Logging off does not depend on `force`: logind
// ends the session's programs either way.
SystemOperationResult RunSystemOperation(SystemOperationType type, bool force);
// Locks the caller's session (by its process, else XDG_SESSION_ID).
SystemOperationResult LockCurrentSession();
