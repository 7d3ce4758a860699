// The progress window: one per process, modeless, shown until ProgressHide
// or the end of the program. Every command answers TRUE except
// ProgressCancelled, which tells whether its Cancel button was pressed; the
// macro is not stopped by that button, it asks.
#include <cstdlib>

#include "commands/dispatch.h"
#include "common/text_case.h"
#include "engine/dialog_host.h"

namespace {

// Numbers as C's atol reads them: leading digits, 0 for anything else.
long NumberParam(const CommandContext& ctx, int n) {
    return std::strtol(ctx.Param(n).c_str(), nullptr, 10);
}

int ProgressShow(CommandContext& ctx) {
    ProgressStyle style;
    style.showBar = !EqualsNoCase(ctx.Word(1), "TextOnly");
    style.topmost = EqualsNoCase(ctx.Word(2), "TopmostPosition");
    style.showCancel = EqualsNoCase(ctx.Word(3), "ShowCancel");
    GetDialogHost().ProgressShow(style);
    return 1;
}

int ProgressHide(CommandContext&) {
    GetDialogHost().ProgressHide();
    return 1;
}

int ProgressDescription(CommandContext& ctx) {
    const std::string& caption = ctx.macro.GetCaption();
    GetDialogHost().ProgressDescription(ctx.Param(1), caption.empty() ? "Progress" : caption);
    return 1;
}

int ProgressLimits(CommandContext& ctx) {
    GetDialogHost().ProgressLimits(NumberParam(ctx, 1), NumberParam(ctx, 2));
    return 1;
}

int ProgressIndex(CommandContext& ctx) {
    GetDialogHost().ProgressIndex(NumberParam(ctx, 1));
    return 1;
}

int ProgressCancelled(CommandContext&) {
    return GetDialogHost().ProgressCancelled() ? 1 : 0;
}

}  // namespace

void RegisterProgressCommands(DispatchTable& table) {
    table.Register(kCmdProgressShow, ProgressShow);
    table.Register(kCmdProgressHide, ProgressHide);
    table.Register(kCmdProgressDescription, ProgressDescription);
    table.Register(kCmdProgressLimits, ProgressLimits);
    table.Register(kCmdProgressIndex, ProgressIndex);
    table.Register(kCmdProgressCancelled, ProgressCancelled);
}
