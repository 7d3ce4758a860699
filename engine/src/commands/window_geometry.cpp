// Window position and size: the outer rectangle, frame included, as the
// window manager draws it. A missing window (or one that goes while it is
// moved) records code 111 and answers FALSE; the macro goes on.
#include <algorithm>
#include <optional>

#include "commands/dispatch.h"
#include "commands/window_support.h"
#include "engine/macro_errors.h"
#include "engine/ov_engine.h"
#include "platform/window_control.h"

namespace {

constexpr int kMaxCoordinate = 32767;

// Records the unknown-window code on the macro and hands back 0, so a caller can write "return
// UnknownWindow(ctx);" and answer FALSE in one step.
int UnknownWindow(CommandContext& ctx) {
    ctx.macro.RecordError(kMacroErrorUnknownWindow);
    return 0;
}

// Stores the outer rectangle's left and top edges into the variables named by parameters 2 and 3.
int GetWindowPosition(CommandContext& ctx) {
    const std::optional<RECT> rect = platform::GetWindowRect(FindTitledWindow(ctx.Param(1)));
    if (!rect) return UnknownWindow(ctx);
    COVEngine::SaveVariable(ctx.Param(2), rect->left);
    COVEngine::SaveVariable(ctx.Param(3), rect->top);
    return 1;
}

// Width and height come from the rectangle's edges, e.g. left 100, right 900 gives a width of 800.
int GetWindowSize(CommandContext& ctx) {
    const std::optional<RECT> rect = platform::GetWindowRect(FindTitledWindow(ctx.Param(1)));
    if (!rect) return UnknownWindow(ctx);
    COVEngine::SaveVariable(ctx.Param(2), rect->right - rect->left);
    COVEngine::SaveVariable(ctx.Param(3), rect->bottom - rect->top);
    return 1;
}

// Places the window's outer rectangle at (left, top) with the given size.
// X coordinates are 16-bit: larger values are clamped rather than wrapped.
int Place(CommandContext& ctx, HWND window, int left, int top, int width, int height) {
    // Left and top are clamped to [-32767, 32767], so -40000 becomes -32767.
    auto coordinate = [](int v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); };
    // A size below 1, including 0 or a negative one, becomes 1, so the target rectangle is never
    // empty or inverted.
    auto extent = [](int v) { return std::clamp(v, 1, kMaxCoordinate); };
    // The right and bottom edges are measured from the clamped left and top, so clamping a
    // position keeps the window's size.
    const RECT target{coordinate(left), coordinate(top), coordinate(left) + extent(width),
                      coordinate(top) + extent(height)};
    // A failed set is reported like a missing window: the window may have gone between lookup and
    // move.
    return platform::SetWindowRect(window, target) ? 1 : UnknownWindow(ctx);
}

int MoveWindow(CommandContext& ctx) {
    const HWND window = FindTitledWindow(ctx.Param(1));
    const std::optional<RECT> rect = platform::GetWindowRect(window);
    if (!rect) return UnknownWindow(ctx);
    const std::optional<int> left = ctx.ParamInt(2);
    // Parameter 3 is read only when parameter 2 is a number; a bad number answers FALSE without
    // recording the unknown-window code.
    const std::optional<int> top = left ? ctx.ParamInt(3) : std::nullopt;
    if (!top) return 0;
    return Place(ctx, window, *left, *top, rect->right - rect->left, rect->bottom - rect->top);
}

int ResizeWindow(CommandContext& ctx) {
    const HWND window = FindTitledWindow(ctx.Param(1));
    const std::optional<RECT> rect = platform::GetWindowRect(window);
    if (!rect) return UnknownWindow(ctx);
    const std::optional<int> width = ctx.ParamInt(2);
    const std::optional<int> height = width ? ctx.ParamInt(3) : std::nullopt;
    if (!height) return 0;
    // The current left and top edges stay; only the size changes.
    return Place(ctx, window, rect->left, rect->top, *width, *height);
}

int CenterWindow(CommandContext& ctx) {
    const HWND window = WindowOrForeground(ctx, 1);
    const std::optional<RECT> rect = platform::GetWindowRect(window);
    const std::optional<POINT> screen = platform::ScreenSize();
    // A missing screen size is reported as an unknown window too.
    if (!rect || !screen) return UnknownWindow(ctx);
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    // Integer halving, e.g. screen 1920 and width 800 gives left 560; a window wider than the
    // screen gets a negative left.
    return Place(ctx, window, (screen->x - width) / 2, (screen->y - height) / 2, width, height);
}

}  // namespace

void RegisterWindowGeometryCommands(DispatchTable& table) {
    table.Register(kCmdGetWindowPosition, GetWindowPosition);
    table.Register(kCmdGetWindowSize, GetWindowSize);
    table.Register(kCmdMoveWindow, MoveWindow);
    table.Register(kCmdResizeWindow, ResizeWindow);
    table.Register(kCmdCenterWindow, CenterWindow);
}
