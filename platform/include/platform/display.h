#pragma once
// The desktop's top-level windows. On X11: the display named by DISPLAY,
// read through XCB. Without a display every call answers "no window" or
// failure, and one line goes to the problem sink.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_handle.h"

namespace platform {

struct TopLevelWindow {
    HWND id = kNoWindow;
    std::string title;       // UTF-8, empty when the window has none
    bool visible = false;    // mapped or minimised, as opposed to withdrawn
    HWND owner = kNoWindow;  // the window it is transient for
};

// True when a display is connected (connects on first use).
bool DisplayAvailable();

// A display that was lost, stopped answering or could not be reached is
// given up: calls fail at once instead of waiting again. Right for a macro
// run; a daemon that outlives X sessions sets an interval after which the
// next call tries to connect again (0, the default: never).
void SetDisplayReconnectInterval(std::chrono::milliseconds interval);

// True when a window manager runs on the display (it has announced itself
// on the root window).
bool WindowManagerRunning();

// True once the window manager answers a request, within `limit`. A window
// manager announces itself before its start-up is over, and one (openbox)
// can leave a window that asked to be shown meanwhile unseen until its next
// event: each request here is such an event, so a window manager that has
// answered has also seen every window that came before.
bool WindowManagerAnswers(std::chrono::milliseconds limit);

// True when the environment names a display. Nothing is connected and
// nothing reported, so optional display work can be skipped quietly.
bool DisplayNamed();

// Every top-level window, top of the stacking order first: the windows the
// window manager manages, then the others. Read with pipelined requests; a
// window that disappears meanwhile is left out.
std::vector<TopLevelWindow> ListTopLevelWindows();

// The same windows in the same order, handed to `visit` until it returns
// false; windows after that are not read at all.
void EnumTopLevelWindows(const std::function<bool(const TopLevelWindow&)>& visit);

// The title of one window; nothing when the window does not exist.
std::optional<std::string> ReadWindowTitle(HWND window);

// The window the window manager calls active; kNoWindow when none.
HWND ActiveWindow();

// Asks the window manager to raise and focus the window, and waits a short
// while until it is active. False when the window does not exist, never
// became active, or does not take the keyboard focus at all (then it is only
// raised, and the reason goes to the problem sink).
bool ActivateWindow(HWND window);

// False for a window that says it never takes the keyboard focus (WM_HINTS
// input False without WM_TAKE_FOCUS); keys cannot be typed into it.
bool WindowTakesFocus(HWND window);

// True when the desktop has a system tray (notification area) that icons can
// dock in: on X11, the tray selection of the default screen has an owner.
// False without a display.
bool SystemTrayExists();

}  // namespace platform
