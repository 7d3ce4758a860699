// GoTo, GoSub/Return, OnError, ExitMacro and nested RunMacro.
#include "commands/dispatch.h"
#include "engine/macro_errors.h"
#include "engine/ov_engine.h"

namespace {

int GoTo(CommandContext& ctx) {
    CMacro& m = ctx.macro;
    const int target = m.FindLabel(ctx.Param(1));
    if (target < 0) return ctx.Fail(kMacroErrorLabelNotFound);
    // Jumping out of blocks closes them.
    while (!m.IsLineInCurrentCallFrame(target)) m.PopLastFrame();
    m.JumpTo(target);
    return 1;
}

int GoSub(CommandContext& ctx) {
    CMacro& m = ctx.macro;
    const int target = m.FindLabel(ctx.Param(1));
    if (target < 0) return ctx.Fail(kMacroErrorLabelNotFound);
    if (m.GetFrameDepth() >= kMaxOpenFrames) return ctx.Fail(kMacroErrorGoSubsTooDeep);
    m.PushFrame(kFrameGoSub, m.GetCurrentLine());
    m.JumpTo(target);
    return 1;
}

int Return(CommandContext& ctx) {
    int line = 0;
    if (!ctx.macro.PopFrame(kFrameGoSub, &line)) return ctx.Fail(kMacroErrorReturnWithoutGoSub);
    ctx.macro.JumpTo(line + 1);
    return 1;
}

int OnError(CommandContext& ctx) {
    ctx.macro.SetErrorLabel(ctx.Param(1));
    return 1;
}

int ExitMacro(CommandContext& ctx) {
    ctx.macro.Stop();
    return 1;
}

// The nested macro has its own lines, labels, frames and error label, and
// shares the engine state. A macro that runs itself ends with error 101
// instead of exhausting the stack.
int RunMacro(CommandContext& ctx) {
    if (CMacro::GetRunDepth() >= kMaxMacroNesting) {
        COVEngine::OVLogError("RunMacro: macros nested more than %d deep at %s", kMaxMacroNesting,
                              ctx.Param(1).c_str());
        return ctx.Fail(kMacroErrorInfiniteLoop);
    }
    CMacro nested(ctx.Param(1));
    if (nested.GetLastError() != 0) {
        COVEngine::OVLogError("RunMacro: %s: %s", GetMacroErrorText(nested.GetLastError()),
                              ctx.Param(1).c_str());
        return 0;
    }
    const int tracing = COVEngine::GetTraceMode();
    nested.InheritTracing(tracing);
    const int result = nested.RunMacro(1, 0);
    COVEngine::SetTraceMode(tracing);
    COVEngine::OVLogTrace("\r\n%s", ctx.macro.GetFileName().c_str());
    return result;
}

}  // namespace

void RegisterJumpsCommands(DispatchTable& table) {
    table.Register(kCmdGoTo, GoTo);
    table.Register(kCmdGoSub, GoSub);
    table.Register(kCmdReturn, Return);
    table.Register(kCmdOnError, OnError);
    table.Register(kCmdExitMacro, ExitMacro);
    table.Register(kCmdRunMacro, RunMacro);
}
