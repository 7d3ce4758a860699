#pragma once
// What the window, geometry and keystroke families share: finding a window
// by title under the engine's search switches, the foreground window when a
// title is left out, and activating a window the way a user would.
#include <string>

#include "commands/dispatch.h"
#include "platform/window_handle.h"

// The window with that title under the search switches; kNoWindow when none
// (or no display).
HWND FindTitledWindow(const std::string& title);

// Parameter n names the window; without it (or when empty), the foreground
// window.
HWND WindowOrForeground(const CommandContext& ctx, int n);

// Restores a minimised window and brings it to the front; when the window
// manager refuses, minimises and restores it and tries once more. True only
// when the window has the keyboard focus afterwards: keys typed next reach
// it. A window that never takes the focus is raised, and the reason logged.
bool ActivateLikeUser(HWND window);
