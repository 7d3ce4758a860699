// The answer of the last dialog: Response, ResponseOk, ResponseCancel.
#include "commands/dispatch.h"
#include "common/text_case.h"
#include "engine/dialog_host.h"

namespace {

// This maps the last dialog's response id to its word. Any other id gives null, so Response
// answers FALSE whatever word is asked.
const char* ResponseWord(int response) {
    switch (response) {
        case kIdOk:
            return "OK";
        case kIdCancel:
            return "Cancel";
        case kIdYes:
            return "Yes";
        case kIdNo:
            return "No";
        case kIdAbort:
            return "Abort";
        case kIdRetry:
            return "Retry";
        case kIdIgnore:
            return "Ignore";
        default:
            return nullptr;
    }
}

int Response(CommandContext& ctx) {
    const char* word = ResponseWord(ctx.macro.GetLastResponse());
    // The match ignores case, so "ok" or "CANCEL" match too.
    return (word && EqualsNoCase(word, ctx.Word(1))) ? 1 : 0;
}

// This gives the same answer as Response with "OK" but needs no word.
int ResponseOk(CommandContext& ctx) {
    return ctx.macro.GetLastResponse() == kIdOk ? 1 : 0;
}
int ResponseCancel(CommandContext& ctx) {
    return ctx.macro.GetLastResponse() == kIdCancel ? 1 : 0;
}

}  // namespace

void RegisterResponsesCommands(DispatchTable& table) {
    table.Register(kCmdResponse, Response);
    table.Register(kCmdResponseOk, ResponseOk);
    table.Register(kCmdResponseCancel, ResponseCancel);
}
