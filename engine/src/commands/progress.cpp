// The progress window: one per process, modeless, shown until ProgressHide
// or the end of the program. Every command answers TRUE except
// ProgressCancelled, which tells whether its Cancel button was pressed; the
// macro is not stopped by that button, it asks.
#include <optional>

#include "commands/dispatch.h"
#include "common/text_case.h"
#include "engine/dialog_host.h"

namespace {

// Numbers as C's atol reads them: leading digits, 0 for anything else; a
// number beyond 32 bits is refused.
std::optional<long> NumberParam(const CommandContext& ctx, int n) {
    if (ctx.Param(n).empty()) return 0;
    return ctx.ParamInt(n);
}

// Showing the window may load the dialogs; the other commands only update a
// window that exists.
int ProgressShow(CommandContext& ctx) {
    ProgressStyle style;
    style.showBar = !EqualsNoCase(ctx.Word(1), "TextOnly");
    style.topmost = EqualsNoCase(ctx.Word(2), "TopmostPosition");
    style.showCancel = EqualsNoCase(ctx.Word(3), "ShowCancel");
    GetDialogHost().ProgressShow(style);
    return 1;
}

int ProgressHide(CommandContext&) {
    GetLoadedDialogHost().ProgressHide();
    return 1;
}

int ProgressDescription(CommandContext& ctx) {
    const std::string& caption = ctx.macro.GetCaption();
    GetLoadedDialogHost().ProgressDescription(ctx.Param(1), caption.empty() ? "Progress" : caption);
    return 1;
}

int ProgressLimits(CommandContext& ctx) {
    const std::optional<long> low = NumberParam(ctx, 1);
    const std::optional<long> high = low ? NumberParam(ctx, 2) : std::nullopt;
    if (!high) return 0;
    GetLoadedDialogHost().ProgressLimits(*low, *high);
    return 1;
}

int ProgressIndex(CommandContext& ctx) {
    const std::optional<long> index = NumberParam(ctx, 1);
    if (!index) return 0;
    GetLoadedDialogHost().ProgressIndex(*index);
    return 1;
}

int ProgressCancelled(CommandContext&) {
    return GetLoadedDialogHost().ProgressCancelled() ? 1 : 0;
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
