/*
 * Finds the windows that commands act on: a title goes to the engine's lookup, and a missing or
 * empty parameter means the foreground window. Activation first restores a minimised window and
 * then tries to focus it. If that is refused, it minimises and restores the window and tries once
 * more.
 */
#include "commands/window_support.h"

#include "engine/ov_engine.h"
#include "platform/display.h"
#include "platform/window_control.h"

HWND FindTitledWindow(const std::string& title) {
    return COVEngine::LookupWindow(title);
}

HWND WindowOrForeground(const CommandContext& ctx, int n) {
    if (ctx.ParamCount() < n || ctx.Param(n).empty()) return platform::ActiveWindow();
    return FindTitledWindow(ctx.Param(n));
}

bool ActivateLikeUser(HWND window) {
    if (window == kNoWindow) return false;
    if (platform::IsWindowMinimized(window))
        platform::ShowWindow(window, platform::ShowCommand::Normal);
    if (platform::ActivateWindow(window)) return true;
    // Showing it anew cannot make a window take the focus that refuses it.
    if (!platform::WindowTakesFocus(window)) return false;
    // The minimise and restore cycle runs only for a window that accepts focus, and only once, so
    // at most two activation attempts are made.
    platform::ShowWindow(window, platform::ShowCommand::Minimize);
    platform::ShowWindow(window, platform::ShowCommand::Normal);
    return platform::ActivateWindow(window);
}
