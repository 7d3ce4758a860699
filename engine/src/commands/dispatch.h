#pragma once
// The dispatch table from command id to handler. Each command family is one
// file under src/commands/ with a function Register<Family>Commands that
// fills in its ids; the families are listed once, in families.h.
#include <array>

#include "commands/command_context.h"
#include "engine/command_ids.h"

class DispatchTable {
  public:
    void Register(int id, CommandHandler handler);
    // The handler of the id; null for ids without a slot.
    CommandHandler Find(int id) const {
        return (id >= kFirstDispatchId && id <= kLastDispatchId)
                   ? m_handlers[static_cast<std::size_t>(id)]
                   : nullptr;
    }

  private:
    std::array<CommandHandler, kLastDispatchId + 1> m_handlers{};
};

// The table with every family registered; ids of the catalogue whose family
// is not built yet answer error 116.
extern DispatchTable g_dispatchTable;
inline const DispatchTable& GetDispatchTable() {
    return g_dispatchTable;
}

// True when the id has a handler of its own, not the placeholder of a family
// that is not built yet.
bool IsCommandAvailable(int id);
// For tests and benchmarks only: installs a handler for an id (a stand-in
// for a family not built yet). Not for use while a macro runs.
void SetCommandHandlerForTesting(int id, CommandHandler handler);
