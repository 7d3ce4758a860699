#include "commands/dispatch.h"

#include "commands/families.h"
#include "engine/catalogue.h"
#include "engine/macro_errors.h"
#include "engine/ov_engine.h"

#define VESK_DECLARE_FAMILY(Name) void Register##Name##Commands(DispatchTable& table);
VESK_COMMAND_FAMILIES(VESK_DECLARE_FAMILY)
#undef VESK_DECLARE_FAMILY

namespace {

// Lines naming the catalogue rows Label and Comment are no commands, nor is
// the unused id 256: invalid, like an unknown name.
int Invalid(CommandContext& ctx) {
    return ctx.Fail(kMacroErrorInvalidCommand);
}

// A catalogue command whose family this version does not have yet.
int NotAvailable(CommandContext& ctx) {
    COVEngine::OVLogError("%s is not available in this version of Orvandel (line %d)",
                          ctx.command.GetCommandString().c_str(), ctx.macro.GetCurrentLine() + 1);
    return ctx.Fail(kMacroErrorUnsupported, "this version of Orvandel does not have it yet");
}

DispatchTable BuildTable() {
    DispatchTable table;
    for (int id = kFirstDispatchId; id <= kLastDispatchId; ++id) table.Register(id, Invalid);
    for (unsigned i = 0; i < GetCommandCount(); ++i) {
        const int id = GetCommandByIndex(i)->id;
        if (id <= kLastDispatchId) table.Register(id, NotAvailable);
    }
    table.Register(kCmdLabel, Invalid);
    table.Register(kCmdComment, Invalid);
#define VESK_REGISTER_FAMILY(Name) Register##Name##Commands(table);
    VESK_COMMAND_FAMILIES(VESK_REGISTER_FAMILY)
#undef VESK_REGISTER_FAMILY
    return table;
}

}  // namespace

void DispatchTable::Register(int id, CommandHandler handler) {
    if (id >= kFirstDispatchId && id <= kLastDispatchId)
        m_handlers[static_cast<std::size_t>(id)] = handler;
}

// Built when the library loads, before any macro can run.
DispatchTable g_dispatchTable = BuildTable();

namespace {

DispatchTable& Table() {
    return g_dispatchTable;
}

}  // namespace

bool IsCommandAvailable(int id) {
    const CommandHandler handler = Table().Find(id);
    return handler != nullptr && handler != NotAvailable && handler != Invalid;
}

void SetCommandHandlerForTesting(int id, CommandHandler handler) {
    Table().Register(id, handler);
}
