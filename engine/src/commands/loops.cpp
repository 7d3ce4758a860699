// The one-line loops Repeat and For.
#include "commands/dispatch.h"
#include "engine/ov_engine.h"

namespace {

// Repeat(command, count): up to count runs, ending at the first FALSE.
int Repeat(CommandContext& ctx) {
    const int count = ctx.ParamInt(2);
    int result = 0;
    for (int i = 0; i < count; ++i) {
        result = ctx.Run(1);
        if (ctx.macro.IsStopping() || !result) break;
    }
    return result;
}

// For(start, end, command): the bounds are unsigned 32-bit; the counter is
// wider, so a loop up to 4294967295 ends.
int For(CommandContext& ctx) {
    const std::uint64_t start = static_cast<std::uint32_t>(ctx.ParamInt(1));
    const std::uint64_t end = static_cast<std::uint32_t>(ctx.ParamInt(2));
    int result = 0;
    for (std::uint64_t counter = start; counter <= end; ++counter) {
        if (ctx.macro.IsStopping()) break;
        COVEngine::SaveVariable(ovvar::kForLoop, std::to_string(counter));
        result = ctx.Run(3);
        if (!result) break;
    }
    return result;
}

}  // namespace

void RegisterLoopsCommands(DispatchTable& table) {
    table.Register(kCmdRepeat, Repeat);
    table.Register(kCmdFor, For);
}
