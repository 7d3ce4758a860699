// Facts of the desktop and the clipboard: GetClipboard, SetClipboard,
// GetPixelColor, GetIdleMinutes, IsProgramResponding and Beep, answered by
// the X display. A clipboard that cannot be read or set records 106 and
// answers FALSE; facts that need a display fail with 116 without one.
#include "platform/desktop_facts.h"

#include <chrono>

#include "commands/dispatch.h"
#include "commands/file_support.h"
#include "commands/window_support.h"
#include "engine/macro_errors.h"
#include "engine/ov_engine.h"
#include "platform/clipboard.h"
#include "platform/display.h"

namespace {

// How long a program may take to answer before it counts as not responding.
constexpr std::chrono::milliseconds kRespondLimit{1000};
constexpr std::uint64_t kMillisecondsPerMinute = 60000;
// X coordinates are 16-bit.
constexpr long long kLargestCoordinate = 32767;

// Logs the reason under the command's name, records kMacroErrorClipboard and returns 0, which each
// caller returns as its answer.
int ClipboardFailed(CommandContext& ctx, const std::string& reason) {
    COVEngine::OVLogError("%s: %s", ctx.CommandName().c_str(), reason.c_str());
    ctx.macro.RecordError(kMacroErrorClipboard);
    return 0;
}

// The text goes through SaveVariable to the variable named by parameter 1. On failure that
// variable is left as it was.
int GetClipboard(CommandContext& ctx) {
    const platform::ClipboardText read = platform::ReadClipboardText();
    if (!read.ok) return ClipboardFailed(ctx, read.reason);
    COVEngine::SaveVariable(ctx.Param(1), read.text);
    return 1;
}

// On failure, the reason that WriteClipboardText filled in is logged.
int SetClipboard(CommandContext& ctx) {
    std::string reason;
    if (!platform::WriteClipboardText(ctx.Param(1), reason)) return ClipboardFailed(ctx, reason);
    return 1;
}

int GetPixelColor(CommandContext& ctx) {
    const auto x = ctx.ParamNumber(1, -kLargestCoordinate, kLargestCoordinate);
    // y is read only when x parsed, so only the first bad coordinate is reported. Both must lie
    // within -32767..32767.
    const auto y = x ? ctx.ParamNumber(2, -kLargestCoordinate, kLargestCoordinate) : std::nullopt;
    if (!y) return 0;
    std::string reason;
    const auto colour =
        platform::ReadScreenPixel(static_cast<int>(*x), static_cast<int>(*y), reason);
    if (!colour) {
        // When a display is present, a failed read is blamed on the coordinates. Without a
        // display, the command is unsupported.
        const std::uint32_t code =
            platform::DisplayAvailable() ? kMacroErrorIllegalParameter : kMacroErrorUnsupported;
        return ctx.Fail(code, reason);
    }
    // The colour is stored as decimal text.
    StoreResult(ctx, 3, std::to_string(*colour));
    return 1;
}

int GetIdleMinutes(CommandContext& ctx) {
    std::string reason;
    const auto idle = platform::UserIdleTime(reason);
    if (!idle) return ctx.Fail(kMacroErrorUnsupported, reason);
    // Integer division rounds down, so an idle value of 119999 gives 1 minute.
    COVEngine::SaveVariable(ctx.Param(1), std::to_string(*idle / kMillisecondsPerMinute));
    return 1;
}

int IsProgramResponding(CommandContext& ctx) {
    const HWND window = FindTitledWindow(ctx.Param(1));
    // A window that stays silent past kRespondLimit answers FALSE with no error code. Only a
    // missing window records kMacroErrorUnknownWindow.
    switch (platform::PingWindow(window, kRespondLimit)) {
        case platform::WindowAnswer::Answered:
            return 1;
        case platform::WindowAnswer::Silent:
            return 0;
        case platform::WindowAnswer::NoWindow:
            break;
    }
    ctx.macro.RecordError(kMacroErrorUnknownWindow);
    return 0;
}

int Beep(CommandContext& ctx) {
    std::string reason;
    // A bell that cannot ring is logged but records no error code.
    if (platform::RingBell(reason)) return 1;
    COVEngine::OVLogError("%s: %s", ctx.CommandName().c_str(), reason.c_str());
    return 0;
}

}  // namespace

void RegisterDesktopFactsCommands(DispatchTable& table) {
    table.Register(kCmdGetClipboard, GetClipboard);
    table.Register(kCmdSetClipboard, SetClipboard);
    table.Register(kCmdGetPixelColor, GetPixelColor);
    table.Register(kCmdGetIdleMinutes, GetIdleMinutes);
    table.Register(kCmdIsProgramResponding, IsProgramResponding);
    table.Register(kCmdBeep, Beep);
}
