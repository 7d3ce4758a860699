// Session and security commands: ending the session or the system and
// locking the screen (logind), asking whether a service runs (systemd), and
// acting as another user on the macro thread.
#include <array>
#include <cstdio>

#include "commands/dispatch.h"
#include "common/logging.h"
#include "common/password_scramble.h"
#include "common/service_state.h"
#include "engine/ov_engine.h"
#include "scheduler/actions/system_operation.h"

namespace {

struct SessionOperation {
    CommandId id;
    SystemOperationType type;
    const char* errorLine;  // followed by ": 0x" and the code in 8 hex digits
};

constexpr std::array<SessionOperation, 4> kSessionOperations = {{
    {kCmdLogout, SystemOperationType::kLogoff, "Error logging out"},
    {kCmdShutdownSystem, SystemOperationType::kShutdown, "Error shutting down"},
    {kCmdRebootSystem, SystemOperationType::kReboot, "Error rebooting"},
    {kCmdPowerOff, SystemOperationType::kPowerOff, "Error during poweroff"},
}};

// The error line, then why.
void LogOperationError(const char* errorLine, const SystemOperationResult& result) {
    constexpr std::size_t kCodeSize = 16;
    std::array<char, kCodeSize> code{};
    std::snprintf(code.data(), code.size(), ": 0x%08X", static_cast<unsigned>(result.code));
    LogError(errorLine + std::string(code.data()) + " (" + result.problem + ")");
}

template <std::size_t Index>
int RunSessionOperation(CommandContext& /*ctx*/) {
    const SessionOperation& operation = kSessionOperations[Index];
    const SystemOperationResult result = RunSystemOperation(operation.type);
    if (!result.ok) LogOperationError(operation.errorLine, result);
    return result.ok ? 1 : 0;
}

int LockWorkstation(CommandContext& ctx) {
    const SystemOperationResult result = LockCurrentSession();
    if (!result.available) return ctx.Fail(kMacroErrorUnsupported, result.problem);
    if (!result.ok) LogOperationError("Error locking the workstation", result);
    return result.ok ? 1 : 0;
}

// IsServiceRunning(computer, service), in the catalogue's order: the
// computer may be empty, "." or this machine's name.
int IsServiceRunning(CommandContext& ctx) {
    if (!IsLocalComputer(ctx.Word(1)))
        return ctx.Fail(kMacroErrorUnsupported,
                        "services of another computer (" + ctx.Word(1) + ") cannot be asked");
    const ServiceState state = QueryServiceState(ctx.Word(2));
    if (!state.problem.empty()) LogError("IsServiceRunning: " + state.problem);
    return state.running ? 1 : 0;
}

int ImpersonateUser(CommandContext& ctx) {
    if (ctx.ParamCount() < 3)
        return ctx.Fail(kMacroErrorNotEnoughParameters, "needs a domain, a user and a password");
    // A thread acting as someone else is told to restore first (its user
    // could neither switch nor read the key).
    if (COVEngine::IsImpersonationActive())
        return COVEngine::ImpersonateOn(ctx.Word(1), ctx.Word(2), {}, nullptr);
    // Without root there is nothing to check the password for (and the key
    // to unscramble it may not be readable either).
    if (!COVEngine::EnableTCBPrivileges())
        return ctx.Fail(kMacroErrorPrivilege, "switching users needs the program to run as root");
    std::string password;
    if (!DecryptPassword(ctx.Word(3), password)) {
        LogError(
            "ImpersonateUser: the password is not one scrambled here (InputPassword makes "
            "one); no user was switched");
        return 0;
    }
    std::uint32_t error = 0;
    const int switched = COVEngine::ImpersonateOn(ctx.Word(1), ctx.Word(2), password, &error);
    password.assign(password.size(), '\0');
    return switched;
}

int RestoreUser(CommandContext& /*ctx*/) {
    return COVEngine::ImpersonateOff();
}

}  // namespace

void RegisterSessionCommands(DispatchTable& table) {
    table.Register(kSessionOperations[0].id, RunSessionOperation<0>);
    table.Register(kSessionOperations[1].id, RunSessionOperation<1>);
    table.Register(kSessionOperations[2].id, RunSessionOperation<2>);
    table.Register(kSessionOperations[3].id, RunSessionOperation<3>);
    table.Register(kCmdLockWorkstation, LockWorkstation);
    table.Register(kCmdIsServiceRunning, IsServiceRunning);
    table.Register(kCmdImpersonateUser, ImpersonateUser);
    table.Register(kCmdRestoreUser, RestoreUser);
}
