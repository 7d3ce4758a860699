// Block If/ElseIf/Else/EndIf and While/EndWhile/Break/Continue, with the
// one-line forms of If and While that share their names.
#include "commands/dispatch.h"
#include "engine/macro_errors.h"

namespace {

// If(cond, then[, else]): the branch's result; TRUE when none ran.
int InlineIf(CommandContext& ctx) {
    if (ctx.Run(1)) {
        if (!ctx.macro.IsOk()) return 1;
        return ctx.Run(2);
    }
    if (ctx.ParamCount() >= 3 && ctx.macro.IsOk()) return ctx.Run(3);
    return 1;
}

int BlockIf(CommandContext& ctx) {
    CMacro& m = ctx.macro;
    if (m.GetFrameDepth() > kMaxOpenFrames) return ctx.Fail(kMacroErrorTooManyIfs);
    const int line = m.GetCurrentLine();
    m.PushFrame(kFrameIf, line);
    const int result = ctx.Run(1);
    if (result) {
        m.HandleFrame();
        return result;
    }
    const int next = m.FindNextControlStatement(line);
    if (next < 0) return ctx.Fail(kMacroErrorIfWithoutEnd);
    m.JumpTo(next);
    return result;
}

int If(CommandContext& ctx) {
    return ctx.ParamCount() == 1 ? BlockIf(ctx) : InlineIf(ctx);
}

// Jumps to the EndIf of the innermost If, so that it runs next.
int SkipToEndIf(CommandContext& ctx) {
    const int end = ctx.macro.FindMatchingEndIf(ctx.macro.ThisFrame());
    if (end < 0) return ctx.Fail(kMacroErrorIfWithoutEnd);
    ctx.macro.JumpTo(end);
    return 1;
}

int ElseIf(CommandContext& ctx) {
    CMacro& m = ctx.macro;
    if (m.GetFrameDepth() == 0) return ctx.Fail(kMacroErrorNotAllowedHere);
    if (m.IsIfFrameHandled()) return SkipToEndIf(ctx);
    const int line = m.GetCurrentLine();
    if (ctx.Run(1)) {
        m.HandleFrame();
        return 1;
    }
    const int next = m.FindNextControlStatement(line);
    if (next < 0) return ctx.Fail(kMacroErrorIfWithoutEnd);
    m.JumpTo(next);
    return 0;
}

int Else(CommandContext& ctx) {
    CMacro& m = ctx.macro;
    if (m.GetFrameDepth() == 0) ctx.Fail(kMacroErrorNotAllowedHere);
    if (m.IsIfFrameHandled()) SkipToEndIf(ctx);
    return 1;
}

int EndIf(CommandContext& ctx) {
    return ctx.macro.PopFrame(kFrameIf, nullptr) ? 1 : ctx.Fail(kMacroErrorNotAllowedHere);
}

int InlineWhile(CommandContext& ctx) {
    CMacro& m = ctx.macro;
    int result = 0;
    while (ctx.Run(1)) {
        if (m.IsStopping() || !m.IsOk()) break;
        result = ctx.Run(2);
    }
    return result;
}

// Leaves the loop whose While stands at `whileLine`: the line after its
// EndWhile runs next.
int LeaveLoop(CommandContext& ctx, int whileLine) {
    const int end = ctx.macro.FindMatchingEndWhile(whileLine);
    if (end < 0) return ctx.Fail(kMacroErrorWhileWithoutEnd);
    ctx.macro.JumpTo(end + 1);
    return 1;
}

int BlockWhile(CommandContext& ctx) {
    CMacro& m = ctx.macro;
    const int line = m.GetCurrentLine();
    // Coming back from EndWhile re-enters the loop's own frame.
    if (m.GetLastFrameWhile() != line) {
        if (m.GetFrameDepth() >= kMaxOpenFrames) return ctx.Fail(kMacroErrorWhileTooDeep);
        m.PushFrame(kFrameWhile, line);
    }
    const int result = ctx.Run(1);
    if (!result) {
        int whileLine = line;
        m.PopFrame(kFrameWhile, &whileLine);
        if (!LeaveLoop(ctx, whileLine)) return 0;
    }
    return result;
}

int While(CommandContext& ctx) {
    return ctx.ParamCount() == 1 ? BlockWhile(ctx) : InlineWhile(ctx);
}

int EndWhile(CommandContext& ctx) {
    const int w = ctx.macro.GetLastFrameWhile();
    if (w < 0) return ctx.Fail(kMacroErrorNotAllowedHere);
    ctx.macro.JumpTo(w);
    return 1;
}

int Break(CommandContext& ctx) {
    int whileLine = 0;
    if (!ctx.macro.PopFrame(kFrameWhile, &whileLine)) return ctx.Fail(kMacroErrorNotAllowedHere);
    return LeaveLoop(ctx, whileLine);
}

// Back to the innermost While; the If blocks inside the loop are closed, as
// Break closes them, so a loop body with If ... Continue ... EndIf does not
// pile up frames.
int Continue(CommandContext& ctx) {
    CMacro& m = ctx.macro;
    const int w = m.GetLastFrameWhile();
    if (w < 0) return ctx.Fail(kMacroErrorNotAllowedHere);
    while (!m.GetFrames().empty() && m.GetFrames().back().type != kFrameWhile) m.PopLastFrame();
    m.JumpTo(w);
    return 1;
}

}  // namespace

void RegisterBlocksCommands(DispatchTable& table) {
    table.Register(kCmdIf, If);
    table.Register(kCmdElseIf, ElseIf);
    table.Register(kCmdElse, Else);
    table.Register(kCmdEndIf, EndIf);
    table.Register(kCmdWhile, While);
    table.Register(kCmdEndWhile, EndWhile);
    table.Register(kCmdBreak, Break);
    table.Register(kCmdContinue, Continue);
}
