// The message boxes and the caption they show. Each stores the button that
// closed it as the last response and answers TRUE: macros test the choice
// with Response, ResponseOk and ResponseCancel.
#include <climits>
#include <utility>

#include "commands/dispatch.h"
#include "common/text_case.h"
#include "engine/dialog_host.h"
#include "engine/macro_errors.h"

namespace {

struct Word {
    const char* text;
    unsigned style;
};

constexpr Word kIcons[] = {
    {"Exclamation", kMbIconExclamation},
    {"Information", kMbIconInformation},
    {"Question", kMbIconQuestion},
    {"Stop", kMbIconStop},
};

constexpr Word kButtonSets[] = {
    {"OK", kMbOk},
    {"OKCancel", kMbOkCancel},
    {"YesNo", kMbYesNo},
    {"YesNoCancel", kMbYesNoCancel},
    {"RetryCancel", kMbRetryCancel},
    {"AbortRetryIgnore", kMbAbortRetryIgnore},
};

// Words compare without regard to case; any other text is the fallback.
template <std::size_t N>
unsigned StyleOf(const Word (&words)[N], const std::string& text, unsigned fallback) {
    for (const Word& word : words)
        if (EqualsNoCase(text, word.text)) return word.style;
    return fallback;
}

unsigned IconOf(const std::string& text) {
    return StyleOf(kIcons, text, kMbIconInformation);
}

int ShowBox(CommandContext& ctx, MessageBoxRequest request) {
    request.caption = ctx.macro.GetCaption();
    ctx.macro.SetLastResponse(GetDialogHost().MessageBox(request));
    return 1;
}

int MessageBox(CommandContext& ctx) {
    MessageBoxRequest request;
    request.text = ctx.Param(1);
    request.icon = ctx.ParamCount() == 2 ? IconOf(ctx.Word(2)) : kMbIconInformation;
    request.topmost = true;
    return ShowBox(ctx, std::move(request));
}

int MessageBoxOkCancel(CommandContext& ctx) {
    MessageBoxRequest request;
    request.text = ctx.Param(1);
    request.icon = ctx.ParamCount() >= 2 ? IconOf(ctx.Word(2)) : kMbIconQuestion;
    request.buttons = kMbOkCancel;
    return ShowBox(ctx, std::move(request));
}

int MessageBoxEx(CommandContext& ctx) {
    MessageBoxRequest request;
    request.text = ctx.Param(1);
    request.icon = IconOf(ctx.Word(2));
    request.buttons = StyleOf(kButtonSets, ctx.Word(3), kMbOk);
    return ShowBox(ctx, std::move(request));
}

// Closes itself after its time, answering 0, so that neither ResponseOk nor
// ResponseCancel holds. A negative time is a mistake, not "no time-out".
int TimeoutMessageBox(CommandContext& ctx) {
    const std::optional<int> given = ctx.ParamInt(2);
    if (!given) return 0;
    const long long seconds = *given;
    if (seconds < 0) return ctx.Fail(kMacroErrorIllegalParameter, "a time-out cannot be negative");
    MessageBoxRequest request;
    request.text = ctx.Param(1);
    request.icon = IconOf(ctx.Word(3));
    request.buttons = kMbOkCancel;
    request.timeoutMs = seconds >= INT_MAX / 1000 ? INT_MAX : static_cast<int>(seconds * 1000);
    request.showCountdown = true;
    return ShowBox(ctx, std::move(request));
}

int SetCaption(CommandContext& ctx) {
    ctx.macro.SetCaption(ctx.Param(1));
    return 1;
}

}  // namespace

void RegisterMessageBoxesCommands(DispatchTable& table) {
    table.Register(kCmdMessageBox, MessageBox);
    table.Register(kCmdMessageBoxOkCancel, MessageBoxOkCancel);
    table.Register(kCmdMessageBoxEx, MessageBoxEx);
    table.Register(kCmdTimeoutMessageBox, TimeoutMessageBox);
    table.Register(kCmdSetCaption, SetCaption);
}
