#pragma once
// Acting on top-level windows through the window manager: close, minimise,
// maximise, restore, move and size, read their frame rectangle and owner
// process; the pointer's position and wheel. Every call on a window that
// does not exist (or has just gone) answers false; without a display every
// call fails and the problem sink hears of it once.
#include <optional>
#include <string>

#include "platform/geometry.h"
#include "platform/window_handle.h"

namespace platform {

// True while the window exists.
bool WindowExists(HWND window);

// Asks the window to close through its own protocol (WM_DELETE_WINDOW), so
// that its program can ask to save; a window without that protocol is asked
// through the window manager (_NET_CLOSE_WINDOW). With `wait` the call
// returns once the server has delivered the request.
bool RequestWindowClose(HWND window, bool wait);

// Hide withdraws the window (ICCCM): it leaves the screen and the task list.
enum class ShowCommand { Minimize, Maximize, Normal, Hide };

// Whether the window was visible (shown or minimised, not withdrawn) before
// the change; nothing when it does not exist. Waits a short while for the
// window manager to carry the change out.
std::optional<bool> ShowWindow(HWND window, ShowCommand command);

// Minimised (iconic) right now.
bool IsWindowMinimized(HWND window);
// Maximised both ways right now.
bool IsWindowMaximized(HWND window);

// The outer rectangle on the screen, the window manager's frame included.
std::optional<RECT> GetWindowRect(HWND window);

// Gives the window this outer rectangle (frame included) and waits a short
// while until the window manager has carried it out.
bool SetWindowRect(HWND window, const RECT& outer);

// The size of the screen in pixels.
std::optional<POINT> ScreenSize();

// The process that owns the window (_NET_WM_PID); 0 when not announced.
unsigned long WindowProcessId(HWND window);

// The pointer's position on the screen.
std::optional<POINT> PointerPosition();

// Turns the wheel by `clicks` notches, away from the user when positive.
bool TurnWheel(int clicks);

}  // namespace platform
