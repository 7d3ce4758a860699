// SetExitCode: the code the program returns when the run ends.
#include "commands/dispatch.h"
#include "engine/ov_engine.h"

namespace {

int SetExitCode(CommandContext& ctx) {
    return COVEngine::SetExitCode(static_cast<std::uint32_t>(ctx.ParamInt(1)));
}

}  // namespace

void RegisterExitCodeCommands(DispatchTable& table) {
    table.Register(kCmdSetExitCode, SetExitCode);
}
