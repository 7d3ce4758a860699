// Mouse commands in screen pixels: clicks and double clicks, button down and
// up for the three buttons, moves, offsets, glides, the wheel and the
// pointer's position. Without a display nothing is sent and they answer
// FALSE.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "commands/dispatch.h"
#include "common/text_case.h"
#include "engine/ov_engine.h"
#include "platform/pointer.h"
#include "platform/window_control.h"

namespace {

enum Button : int { kLeft = 1, kMiddle = 2, kRight = 3 };

// The pointer never leaves the screen; coordinates beyond it are taken as its
// edge (X coordinates are 16-bit and would otherwise wrap around).
POINT OnScreen(long long x, long long y) {
    const POINT size = platform::ScreenSize().value_or(POINT{32768, 32768});
    return POINT{static_cast<std::int32_t>(std::clamp<long long>(x, 0, size.x - 1)),
                 static_cast<std::int32_t>(std::clamp<long long>(y, 0, size.y - 1))};
}

bool MoveTo(long long x, long long y) {
    const POINT at = OnScreen(x, y);
    return platform::MovePointer(at.x, at.y);
}

// Moves there first when a position is given, then clicks `count` times.
bool Click(Button button, const std::optional<POINT>& at, int count) {
    if (at && !MoveTo(at->x, at->y)) return false;
    for (int i = 0; i < count; ++i)
        if (!platform::SendButton(button, true) || !platform::SendButton(button, false))
            return false;
    return true;
}

// Both coordinates, or nothing after error 122 for one beyond 32 bits.
std::optional<POINT> PositionParams(const CommandContext& ctx, int first) {
    const std::optional<int> x = ctx.ParamInt(first);
    const std::optional<int> y = x ? ctx.ParamInt(first + 1) : std::nullopt;
    if (!y) return std::nullopt;
    return POINT{*x, *y};
}

int ClickScreen(CommandContext& ctx, int count) {
    const std::optional<POINT> at = ctx.ParamCount() == 2 ? PositionParams(ctx, 1) : std::nullopt;
    if (!ctx.macro.IsOk()) return 0;
    if (!at && !platform::PointerPosition()) return 0;  // no display
    return Click(kLeft, at, count) ? 1 : 0;
}

int MouseClickScreen(CommandContext& ctx) {
    return ClickScreen(ctx, 1);
}
int MouseDblClickScreen(CommandContext& ctx) {
    return ClickScreen(ctx, 2);
}

// An unknown action sends nothing at all, not even the move.
int ButtonCommand(CommandContext& ctx, Button button) {
    const std::string& action = ctx.Param(1);
    const std::optional<POINT> at = ctx.ParamCount() > 1 ? PositionParams(ctx, 2) : std::nullopt;
    if (!ctx.macro.IsOk()) return 0;
    if (!at && !platform::PointerPosition()) return 0;
    if (EqualsNoCase(action, "Click")) return Click(button, at, 1) ? 1 : 0;
    if (EqualsNoCase(action, "DoubleClick")) return Click(button, at, 2) ? 1 : 0;
    const bool down = EqualsNoCase(action, "Down");
    if (!down && !EqualsNoCase(action, "Up")) return 0;
    if (at && !MoveTo(at->x, at->y)) return 0;
    return platform::SendButton(button, down) ? 1 : 0;
}

int MouseLeftButton(CommandContext& ctx) {
    return ButtonCommand(ctx, kLeft);
}
int MouseMiddleButton(CommandContext& ctx) {
    return ButtonCommand(ctx, kMiddle);
}
int MouseRightButton(CommandContext& ctx) {
    return ButtonCommand(ctx, kRight);
}

int MouseMoveTo(CommandContext& ctx) {
    const std::optional<POINT> target = PositionParams(ctx, 1);
    return target && MoveTo(target->x, target->y) ? 1 : 0;
}

int MouseOffset(CommandContext& ctx) {
    const std::optional<POINT> now = platform::PointerPosition();
    if (!now) return 0;
    const std::optional<POINT> offset = PositionParams(ctx, 1);
    if (!offset) return 0;
    return MoveTo(now->x + static_cast<long long>(offset->x),
                  now->y + static_cast<long long>(offset->y))
               ? 1
               : 0;
}

// Glides in 2-pixel steps along x (along y when x stays the same), the
// other coordinate on the straight line, 5 ms a step, then lands on the target exactly. A stop
// request ends the glide.
int MouseRollTo(CommandContext& ctx) {
    const std::optional<POINT> start = platform::PointerPosition();
    if (!start) return 0;
    // A target off the screen would make the glide endless.
    const std::optional<POINT> wanted = PositionParams(ctx, 1);
    if (!wanted) return 0;
    const POINT target = OnScreen(wanted->x, wanted->y);
    const long long tx = target.x, ty = target.y;
    const long long sx = start->x, sy = start->y;
    const bool alongX = tx != sx;
    const long long from = alongX ? sx : sy, to = alongX ? tx : ty;
    const long long step = to > from ? 2 : -2;
    for (long long v = from + step; step > 0 ? v <= to : v >= to; v += step) {
        if (ctx.macro.IsStopping()) return 1;
        const long long x = alongX ? v : sx;
        const long long y = alongX ? sy + (ty - sy) * (v - sx) / (tx - sx) : v;
        MoveTo(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return MoveTo(tx, ty) ? 1 : 0;
}

int MouseWheel(CommandContext& ctx) {
    const std::optional<int> clicks = ctx.ParamInt(1);
    return clicks && platform::TurnWheel(*clicks) ? 1 : 0;
}

int GetMousePosition(CommandContext& ctx) {
    const std::optional<POINT> now = platform::PointerPosition();
    if (!now) return 0;
    COVEngine::SaveVariable(ctx.Param(1), now->x);
    COVEngine::SaveVariable(ctx.Param(2), now->y);
    return 1;
}

}  // namespace

void RegisterMouseCommands(DispatchTable& table) {
    table.Register(kCmdMouseClickScreen, MouseClickScreen);
    table.Register(kCmdMouseDblClickScreen, MouseDblClickScreen);
    table.Register(kCmdMouseLeftButton, MouseLeftButton);
    table.Register(kCmdMouseMiddleButton, MouseMiddleButton);
    table.Register(kCmdMouseRightButton, MouseRightButton);
    table.Register(kCmdMouseMoveTo, MouseMoveTo);
    table.Register(kCmdMouseOffset, MouseOffset);
    table.Register(kCmdMouseRollTo, MouseRollTo);
    table.Register(kCmdMouseWheel, MouseWheel);
    table.Register(kCmdGetMousePosition, GetMousePosition);
}
