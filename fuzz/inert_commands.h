#pragma once
// For the fuzzers that run whole macros: only commands that act inside the
// engine run for real (control flow, logic, arithmetic, strings, variables,
// lists, logs). Everything that reaches outside (files, programs, windows,
// keys, network) answers TRUE without acting: a fuzzer may run as root, and a
// mutated "DeleteFile" or "KillProgram" must not touch the machine.
#include "commands/dispatch.h"
#include "engine/catalogue.h"

namespace fuzzsupport {

enum class RandomCommand { kRunsForReal, kInert };

inline int Inert(CommandContext&) {
    return 1;
}

inline bool RunsForReal(const OV_COMMAND& command, RandomCommand random) {
    if (command.id == kCmdRandom) return random == RandomCommand::kRunsForReal;
    switch (command.categoryId) {
        case 502:  // arithmetic
        case 503:  // strings
        case 507:  // logic
        case 518:  // logic block templates
        case 519:  // flow control
        case 524:  // indirect variables
            return true;
        default:
            break;
    }
    static const int kAlsoSafe[] = {kCmdPutVar,         kCmdAddList,        kCmdClearList,
                                    kCmdFindInList,     kCmdGetListCount,   kCmdGetListItem,
                                    kCmdRemoveFromList, kCmdClearVariables, kCmdLogError,
                                    kCmdLogEvent,       kCmdTraceOn,        kCmdTraceOff,
                                    kCmdGetVarIndirect, kCmdPutVarIndirect};
    for (int id : kAlsoSafe)
        if (command.id == id) return true;
    return false;
}

inline void MakeOutsideCommandsInert(RandomCommand random) {
    for (unsigned i = 0; i < GetCommandCount(); ++i) {
        const OV_COMMAND& command = *GetCommandByIndex(i);
        if (command.id <= kLastDispatchId && !RunsForReal(command, random))
            SetCommandHandlerForTesting(command.id, Inert);
    }
}

}  // namespace fuzzsupport
