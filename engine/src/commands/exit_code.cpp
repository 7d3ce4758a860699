// SetExitCode: the code the program returns when the run ends.
#include "commands/dispatch.h"
#include "engine/ov_engine.h"

namespace {

int SetExitCode(CommandContext& ctx) {
    const std::optional<std::uint32_t> code = ctx.ParamWord(1);
    return code ? COVEngine::SetExitCode(*code) : 0;
}

}  // namespace

void RegisterExitCodeCommands(DispatchTable& table) {
    table.Register(kCmdSetExitCode, SetExitCode);
}
