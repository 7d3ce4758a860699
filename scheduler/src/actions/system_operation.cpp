/*
 * Asks systemd-logind over the system bus to reboot, power off, end the user's session or lock it.
 * FromReply turns each bus reply into a SystemOperationResult. A bus that cannot be reached gives
 * an unavailable result with ENOTCONN and the bus's own problem text. Without Force, reboot and
 * power-off are first checked with CanReboot or CanPowerOff and refused unless logind answers
 * "yes". Log off and lock both start from the session logind assigns to this process and fall back
 * when there is none.
 */
#include "scheduler/actions/system_operation.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/system_bus.h"

namespace {

constexpr const char* kLogindService = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
constexpr const char* kSessionInterface = "org.freedesktop.login1.Session";

const sysbus::BusTarget kManager{kLogindService, kLogindPath, kManagerInterface};

// On failure the bus error number becomes the code; on success the code and problem keep their
// defaults.
SystemOperationResult FromReply(const sysbus::BusReply& reply) {
    SystemOperationResult result;
    result.ok = reply.ok;
    if (!reply.ok) {
        result.code = static_cast<std::uint32_t>(reply.errorNumber);
        result.problem = "logind: " + reply.Describe();
    }
    return result;
}

SystemOperationResult Unavailable(const sysbus::SystemBus& bus) {
    SystemOperationResult result;
    result.available = false;
    result.code = static_cast<std::uint32_t>(ENOTCONN);
    result.problem = bus.Problem();
    return result;
}

constexpr const char* kNoSessionForPid = "org.freedesktop.login1.NoSessionForPID";

// The session this process belongs to (its object path in `text`); logind's
// NoSessionForPID when it runs outside any.
sysbus::BusReply OwnSession(sysbus::SystemBus& bus) {
    return bus.Call(kManager, "GetSessionByPID", {static_cast<std::uint32_t>(getpid())});
}

SystemOperationResult LogOff(sysbus::SystemBus& bus) {
    // With a session, only that session is terminated. Without one (NoSessionForPID),
    // TerminateUser ends every session of this user by getuid(). Any other lookup error is
    // returned as it is.
    const sysbus::BusReply session = OwnSession(bus);
    if (session.ok)
        return FromReply(bus.Call({kLogindService, session.text, kSessionInterface}, "Terminate"));
    if (session.errorName != kNoSessionForPid) return FromReply(session);
    return FromReply(bus.Call(kManager, "TerminateUser", {static_cast<std::uint32_t>(getuid())}));
}

// logind's own verdict on the request ("yes" when nothing blocks it and the
// caller may ask without a password); logging off is never asked about.
SystemOperationResult CheckAllowed(sysbus::SystemBus& bus, SystemOperationType type) {
    SystemOperationResult result;
    result.ok = true;
    // Shutdown and power off ask the same question; log off gets nullptr and passes unchecked.
    const char* question = type == SystemOperationType::kReboot     ? "CanReboot"
                           : type == SystemOperationType::kShutdown ? "CanPowerOff"
                           : type == SystemOperationType::kPowerOff ? "CanPowerOff"
                                                                    : nullptr;
    if (question == nullptr) return result;
    const sysbus::BusReply answer = bus.Call(kManager, question);
    // If logind cannot answer, the request is refused with the bus error code, and the problem
    // text points to Force.
    if (!answer.ok) {
        result = FromReply(answer);
        result.problem = std::string("logind does not answer ") + question + ": " +
                         answer.Describe() + "; Force asks anyway";
        return result;
    }
    // Any answer but "yes", such as "no" or "challenge", refuses with EPERM.
    if (answer.text == "yes") return result;
    result.ok = false;
    result.code = static_cast<std::uint32_t>(EPERM);
    result.problem = std::string("logind answers \"") + answer.text + "\" to " + question +
                     " (a program blocks it, or it needs a password); Force asks anyway";
    return result;
}

}  // namespace

SystemOperationResult RunSystemOperation(SystemOperationType type) {
    // The one-argument form always forces, skipping CheckAllowed.
    return RunSystemOperation(type, true);
}

SystemOperationResult RunSystemOperation(SystemOperationType type, bool force) {
    sysbus::SystemBus bus;
    if (!bus.Connected()) return Unavailable(bus);
    // Sent as the interactive flag of Reboot and PowerOff: false asks logind not to prompt for
    // authorization.
    constexpr bool kInteractive = false;
    if (!force) {
        const SystemOperationResult allowed = CheckAllowed(bus, type);
        if (!allowed.ok) return allowed;
    }
    switch (type) {
        case SystemOperationType::kReboot:
            return FromReply(bus.Call(kManager, "Reboot", {kInteractive}));
        case SystemOperationType::kShutdown:
        // Shutdown and power off both call PowerOff.
        case SystemOperationType::kPowerOff:
            return FromReply(bus.Call(kManager, "PowerOff", {kInteractive}));
        case SystemOperationType::kLogoff:
            return LogOff(bus);
    }
    // Reached only for a type value outside the enumerators, such as one cast from a stored
    // integer.
    SystemOperationResult unknown;
    unknown.code = static_cast<std::uint32_t>(EINVAL);
    unknown.problem = "No specified system operation";
    return unknown;
}

SystemOperationResult LockCurrentSession() {
    sysbus::SystemBus bus;
    if (!bus.Connected()) return Unavailable(bus);
    // Same session lookup as LogOff. Without a session for the PID, the XDG_SESSION_ID from the
    // environment is locked through the manager; with neither, the result is ESRCH.
    const sysbus::BusReply session = OwnSession(bus);
    if (session.ok)
        return FromReply(bus.Call({kLogindService, session.text, kSessionInterface}, "Lock"));
    if (session.errorName != kNoSessionForPid) return FromReply(session);
    const char* id = std::getenv("XDG_SESSION_ID");
    if (id && *id) return FromReply(bus.Call(kManager, "LockSession", {std::string(id)}));
    SystemOperationResult none;
    none.code = static_cast<std::uint32_t>(ESRCH);
    none.problem = "this program runs outside any login session";
    return none;
}
