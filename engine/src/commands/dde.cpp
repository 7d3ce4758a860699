// The DDE commands over D-Bus: DdeCommand and DdeScript open, execute and
// close in one step; DdeOpen, DdeRead, DdePoke and DdeClose work on the
// three process-wide conversation slots (engine/dde.h). Failures answer
// FALSE with the conversation's code and text in the error log.
#include "engine/dde.h"

#include <cstdlib>

#include "commands/dispatch.h"
#include "commands/file_support.h"

namespace {

int Failed(const CommandContext& ctx, DDE& conversation) {
    COVEngine::OVLogError("%s: %s", ctx.CommandName().c_str(), conversation.Describe().c_str());
    return 0;
}

// The slot that parameter 1 names (atoi rules) when it has a conversation.
DDE* ConnectedSlot(const CommandContext& ctx) {
    const long id = std::strtol(ctx.Param(1).c_str(), nullptr, 10);
    DDE* slot = DdeSlot(id >= 0 && id < kDdeSlotCount ? static_cast<int>(id) : -1);
    if (slot && slot->IsConnected()) return slot;
    COVEngine::OVLogError("%s: conversation %s is not open (DdeOpen with 0, 1 or 2)",
                          ctx.CommandName().c_str(), ctx.Param(1).c_str());
    return nullptr;
}

std::string TrimBlanks(const std::string& text) {
    constexpr const char* kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Parameter n without blanks around it and without the quotes around it
// that the line keeps when a blank comes before them ("a, "b c"").
std::string Text(const CommandContext& ctx, int n) {
    const std::string text = ctx.Word(n);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

int DdeCommand(CommandContext& ctx) {
    DDE conversation;
    DDE::EnableWrites();
    if (!conversation.Open(Text(ctx, 1), Text(ctx, 2))) return Failed(ctx, conversation);
    const bool done = conversation.Execute(Text(ctx, 3));
    if (!done) Failed(ctx, conversation);
    conversation.Close();
    return done ? 1 : 0;
}

int DdeScript(CommandContext& ctx) {
    const auto path = NativePath(Text(ctx, 3));
    if (!path) {
        COVEngine::OVLogError("DdeScript: no drive is mapped for %s", ctx.Param(3).c_str());
        return 0;
    }
    DDE conversation;
    DDE::EnableWrites();
    if (!conversation.Open(Text(ctx, 1), Text(ctx, 2))) return Failed(ctx, conversation);
    const bool done = conversation.ExecuteScript(*path);
    if (!done) Failed(ctx, conversation);
    conversation.Close();
    return done ? 1 : 0;
}

int DdeOpen(CommandContext& ctx) {
    const long id = std::strtol(ctx.Param(1).c_str(), nullptr, 10);
    DDE* slot = DdeSlot(id >= 0 && id < kDdeSlotCount ? static_cast<int>(id) : -1);
    if (!slot || slot->IsConnected()) {
        COVEngine::OVLogError("DdeOpen: conversation %s is %s", ctx.Param(1).c_str(),
                              slot ? "already open" : "not 0, 1 or 2");
        return 0;
    }
    if (slot->Open(Text(ctx, 2), Text(ctx, 3))) return 1;
    return Failed(ctx, *slot);
}

int DdeRead(CommandContext& ctx) {
    DDE* slot = ConnectedSlot(ctx);
    if (!slot) return 0;
    if (!slot->Peek(Text(ctx, 2))) return Failed(ctx, *slot);
    StoreResult(ctx, 3, TrimBlanks(slot->Data()));
    return 1;
}

int DdePoke(CommandContext& ctx) {
    DDE* slot = ConnectedSlot(ctx);
    if (!slot) return 0;
    if (!slot->Poke(Text(ctx, 2), Text(ctx, 3))) return Failed(ctx, *slot);
    return 1;
}

int DdeClose(CommandContext& ctx) {
    DDE* slot = ConnectedSlot(ctx);
    return slot && slot->Close() ? 1 : 0;
}

}  // namespace

void RegisterDdeCommands(DispatchTable& table) {
    table.Register(kCmdDdeCommand, DdeCommand);
    table.Register(kCmdDdeScript, DdeScript);
    table.Register(kCmdDdeOpen, DdeOpen);
    table.Register(kCmdDdeRead, DdeRead);
    table.Register(kCmdDdePoke, DdePoke);
    table.Register(kCmdDdeClose, DdeClose);
}
