// The one-line loops Repeat and For.
#include "commands/dispatch.h"
#include "engine/ov_engine.h"

namespace {

// Repeat(command, count): up to count runs, ending at the first FALSE.
int Repeat(CommandContext& ctx) {
    const std::optional<int> count = ctx.ParamInt(2);
    if (!count) return 0;
    int result = 0;
    for (int i = 0; i < *count; ++i) {
        result = ctx.Run(1);
        if (ctx.macro.IsStopping() || !result) break;
    }
    return result;
}

// For(start, end, command): the bounds are unsigned 32-bit; the counter is
// wider, so a loop up to 4294967295 ends.
int For(CommandContext& ctx) {
    const std::optional<std::uint32_t> first = ctx.ParamWord(1);
    const std::optional<std::uint32_t> last = first ? ctx.ParamWord(2) : std::nullopt;
    if (!last) return 0;
    const std::uint64_t start = *first;
    const std::uint64_t end = *last;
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
