// Program commands: start a program or a scheduler task, wait for the last
// one started, end programs by name and ask whether one runs.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "commands/dispatch.h"
#include "commands/file_support.h"
#include "commands/program_kill.h"
#include "commands/started_program.h"
#include "common/drive_map.h"
#include "common/logging.h"
#include "common/process_mgr.h"
#include "engine/macro_errors.h"
#include "platform/paths.h"
#include "platform/processes.h"

namespace {

constexpr char kSchedulerHost[] = "tidewatch";
constexpr char kShell[] = "/bin/sh";
constexpr long long kNoLimit = -1;

// Starts the program in the state named by parameter `stateParam`; FALSE
// with the reason in the error log when it cannot. An unknown keyword starts
// nothing.
int Start(CommandContext& ctx, const ProgramCommand& program, const std::string& name,
          int stateParam) {
    const std::optional<StartState> state = ParseStartState(ctx.Word(stateParam));
    if (!state) {
        LogError(ctx.CommandName() + ": unknown start keyword \"" + ctx.Word(stateParam) + "\"");
        return 0;
    }
    if (program.executable.empty()) {
        LogError(ctx.CommandName() + ": no program \"" + name + "\" was found");
        return 0;
    }
    const int error = StartProgram(ctx.macro, program.executable, program.argv, *state);
    if (error == 0) return 1;
    LogError(ctx.CommandName() + ": " + program.executable +
             " did not start: " + SystemErrorText(error));
    return 0;
}

int RunProgram(CommandContext& ctx) {
    if (!ParseStartState(ctx.Word(2))) return Start(ctx, {}, ctx.Param(1), 2);
    return Start(ctx, ResolveProgramCommand(ctx.Param(1)), ctx.Param(1), 2);
}

// The scheduler host beside this program, else on PATH (never the current
// directory).
std::string SchedulerHost() {
    const std::string beside = platform::ProgramDirectory() + "/" + kSchedulerHost;
    if (::access(beside.c_str(), X_OK) == 0) return beside;
    const char* path = std::getenv("PATH");
    std::istringstream directories(path != nullptr ? path : "");
    for (std::string directory; std::getline(directories, directory, ':');) {
        if (directory.empty() || directory[0] != '/') continue;
        const std::string candidate = directory + "/" + kSchedulerHost;
        if (::access(candidate.c_str(), X_OK) == 0 && platform::IsRegularFile(candidate))
            return candidate;
    }
    return {};
}

int RunTidewatchTask(CommandContext& ctx) {
    const std::optional<int> taskId = ctx.ParamInt(2);
    if (!taskId) return 0;
    const std::optional<std::string> schedule = NativePath(ctx.Param(1));
    if (!schedule)
        return ctx.Fail(kMacroErrorBadDriveLetter, "no drive mapped for " + ctx.Param(1));
    ProgramCommand program;
    program.executable = SchedulerHost();
    // The file name stays one argument, whatever it holds.
    program.argv = {kSchedulerHost, *schedule, "/run:" + std::to_string(*taskId)};
    if (program.executable.empty()) program.argv.clear();
    return Start(ctx, program, kSchedulerHost, 3);
}

int WaitForProgram(CommandContext& ctx) {
    std::optional<std::uint32_t> ms;
    if (ctx.ParamCount() >= 1 && !ctx.Param(1).empty()) {
        const std::optional<long long> value = ctx.ParamNumber(1, kNoLimit, kParamWordMax);
        if (!value) return 0;
        if (*value != kNoLimit && *value != kParamWordMax) ms = static_cast<std::uint32_t>(*value);
    }
    const std::optional<std::uint32_t> code = WaitForStartedProgram(ctx.macro, ms);
    if (ctx.ParamCount() >= 2)
        StoreResult(ctx, 2, std::to_string(static_cast<int>(code.value_or(0))));
    return code ? 1 : 0;
}

int IsProgramRunning(CommandContext& ctx) {
    return CProcessMgr().IsProgramRunning(ctx.Param(1)) != 0 ? 1 : 0;
}

int KillProgram(CommandContext& ctx) {
    return KillProgramsNamed(ctx.macro, ctx.Param(1)) ? 1 : 0;
}

}  // namespace

// The text runs in the system shell, in the background: nothing waits for
// it and WaitForProgram does not see it. A reaper thread keeps it from
// lingering as a zombie.
int RunDOSCommand(CommandContext& ctx) {
    platform::SpawnRequest request;
    request.executable = kShell;
    request.argv = {kShell, "-c", ctx.Param(1)};
    int error = 0;
    const pid_t pid = platform::SpawnProcess(request, error);
    if (pid < 0) {
        LogError("RunDOSCommand " + ctx.Param(1) + ": " + std::strerror(error));
        return 0;
    }
    std::thread([pid] { platform::ReapChild(pid); }).detach();
    return 1;
}

void RegisterProgramsCommands(DispatchTable& table) {
    table.Register(kCmdRunDOSCommand, RunDOSCommand);
    table.Register(kCmdRunProgram, RunProgram);
    table.Register(kCmdRunTidewatchTask, RunTidewatchTask);
    table.Register(kCmdWaitForProgram, WaitForProgram);
    table.Register(kCmdKillProgram, KillProgram);
    table.Register(kCmdIsProgramRunning, IsProgramRunning);
}
