// Logic and comparison commands. Numbers compare as signed 64-bit values
// read with saturation, so no text overflows.
#include "commands/dispatch.h"
#include "engine/ov_engine.h"
#include "state/system_constants.h"

namespace {

int True(CommandContext&) {
    return 1;
}
int False(CommandContext&) {
    return 0;
}

int Not(CommandContext& ctx) {
    // Run executes parameter 1 as a command. If that left the macro in a failed state, Not answers
    // FALSE instead of inverting the result.
    const int result = ctx.Run(1);
    if (!ctx.macro.IsOk()) return 0;
    return result ? 0 : 1;
}

int And(CommandContext& ctx) {
    // Only the first three parameters count. Checking stops at the first one that fails (for And)
    // or succeeds (for Or). With no parameters, And answers TRUE and Or answers FALSE.
    for (int n = 1; n <= ctx.ParamCount() && n <= 3; ++n)
        if (!ctx.Succeeded(n)) return 0;
    return 1;
}

int Or(CommandContext& ctx) {
    for (int n = 1; n <= ctx.ParamCount() && n <= 3; ++n)
        if (ctx.Succeeded(n)) return 1;
    return 0;
}

// Most texts compared name no constant: they are read where they are.
long long NumberOf(const std::string& text) {
    // Translation is skipped unless the text could name a system constant.
    if (!MayBeSystemConstant(text)) return Atoi64Like(text);
    return Atoi64Like(COVEngine::TranslateStringIfSystemConstant(text));
}

bool Less(CommandContext& ctx) {
    return NumberOf(ctx.Param(1)) < NumberOf(ctx.Param(2));
}
bool More(CommandContext& ctx) {
    return NumberOf(ctx.Param(1)) > NumberOf(ctx.Param(2));
}
bool Same(CommandContext& ctx) {
    const std::string& first = ctx.Param(1);
    const std::string& second = ctx.Param(2);
    // Plain texts compare exactly, so case matters and "10" differs from "010". When either text
    // may be a constant, both are translated first.
    if (!MayBeSystemConstant(first) && !MayBeSystemConstant(second)) return first == second;
    return COVEngine::TranslateStringIfSystemConstant(first) ==
           COVEngine::TranslateStringIfSystemConstant(second);
}

int LessThan(CommandContext& ctx) {
    return Less(ctx) ? 1 : 0;
}
int MoreThan(CommandContext& ctx) {
    return More(ctx) ? 1 : 0;
}
int Equals(CommandContext& ctx) {
    return Same(ctx) ? 1 : 0;
}

int Between(CommandContext& ctx) {
    // Unlike LessThan and MoreThan, Between reads its three texts directly, without translating
    // system constants.
    const long long value = Atoi64Like(ctx.Param(1));
    long long low = Atoi64Like(ctx.Param(2));
    long long high = Atoi64Like(ctx.Param(3));
    // The bounds may come in either order: Between(5, 9, 1) swaps them to 1 and 9 and answers
    // TRUE.
    if (low > high) std::swap(low, high);
    return (low <= value && value <= high) ? 1 : 0;
}

int IfLessThan(CommandContext& ctx) {
    // When the comparison fails, the If command answers TRUE without running parameter 3;
    // otherwise it answers with that command's result.
    return Less(ctx) ? ctx.Run(3) : 1;
}
int IfMoreThan(CommandContext& ctx) {
    return More(ctx) ? ctx.Run(3) : 1;
}
int IfEquals(CommandContext& ctx) {
    return Same(ctx) ? ctx.Run(3) : 1;
}

}  // namespace

void RegisterLogicCommands(DispatchTable& table) {
    table.Register(kCmdTrue, True);
    table.Register(280, True);  // the unused id shares True's slot
    // DoNothing shares the same handler, so it always answers TRUE.
    table.Register(kCmdDoNothing, True);
    table.Register(kCmdFalse, False);
    table.Register(kCmdNot, Not);
    table.Register(kCmdAnd, And);
    table.Register(kCmdOr, Or);
    table.Register(kCmdLessThan, LessThan);
    table.Register(kCmdMoreThan, MoreThan);
    table.Register(kCmdEquals, Equals);
    table.Register(kCmdBetween, Between);
    table.Register(kCmdIfLessThan, IfLessThan);
    table.Register(kCmdIfMoreThan, IfMoreThan);
    table.Register(kCmdIfEquals, IfEquals);
}
