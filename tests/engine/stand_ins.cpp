/*
 * Registers handlers for PutVar, Increment, TraceOn and TraceOff in the command dispatch table,
 * each one only when IsCommandAvailable reports no handler for its id. The handlers work through
 * COVEngine's static variable and trace calls and each answers 1. Increment runs the stored value
 * through Atoi64Like before adding one.
 */
#include "stand_ins.h"

#include "commands/dispatch.h"
#include "engine/ov_engine.h"

namespace {

int PutVar(CommandContext& ctx) {
    COVEngine::SaveVariable(ctx.Param(1), ctx.Param(2));
    return 1;
}

int Increment(CommandContext& ctx) {
    std::string name = ctx.Param(1);
    const long long value = Atoi64Like(COVEngine::GetVariable(name));
    COVEngine::SaveVariable(name, std::to_string(value + 1));
    return 1;
}

int TraceOn(CommandContext&) {
    COVEngine::SetTraceMode(1);
    return 1;
}

int TraceOff(CommandContext&) {
    COVEngine::SetTraceMode(0);
    return 1;
}

}  // namespace

void InstallStandInCommandsIfMissing() {
    const struct {
        int id;
        CommandHandler handler;
    } standIns[] = {{kCmdPutVar, PutVar},
                    {kCmdIncrement, Increment},
                    {kCmdTraceOn, TraceOn},
                    {kCmdTraceOff, TraceOff}};
    for (const auto& s : standIns)
        if (!IsCommandAvailable(s.id)) SetCommandHandlerForTesting(s.id, s.handler);
}
