// Delay and SetExecutionStepDelay.
#include "commands/dispatch.h"
#include "engine/macro_errors.h"
#include "engine/ov_engine.h"

namespace {

// A negative wait is a mistake, not a wait of 49 days: error 122.
int Delay(CommandContext& ctx) {
    const std::optional<long long> ms = ctx.ParamNumber(1, 0, kParamWordMax);
    if (!ms) return 0;
    ctx.macro.Delay(static_cast<std::uint32_t>(*ms));
    return 1;
}

int SetExecutionStepDelay(CommandContext& ctx) {
    const std::optional<long long> ms = ctx.ParamNumber(1, 0, kParamWordMax);
    if (!ms) return 0;
    return COVEngine::SetStepDelay(*ms) ? 1 : ctx.Fail(kMacroErrorIllegalParameter);
}

}  // namespace

void RegisterDelaysCommands(DispatchTable& table) {
    table.Register(kCmdDelay, Delay);
    table.Register(kCmdSetExecutionStepDelay, SetExecutionStepDelay);
}
