#pragma once
// Waiting for the window manager to carry out a request on a window.
#include <xcb/xcb.h>

#include <functional>
#include <mutex>

#include "platform/window_handle.h"
#include "x11_connection.h"

namespace platform::x11 {

// How long the window manager may take to carry out a request.
inline constexpr std::chrono::milliseconds kWindowManagerLimit{2000};

// True while the window exists.
bool Exists(Connection& c, HWND window);

// Waits until `done` holds, the window has gone, the server has stopped
// answering, a stop is requested or kWindowManagerLimit has passed; the lock
// is released between looks. True when `done` held.
bool AwaitChange(std::unique_lock<std::mutex>& lock, Connection& c, HWND window,
                 const std::function<bool()>& done);

// A client message to the window or, for the window manager, to the root.
bool SendClientMessage(Connection& c, HWND window, xcb_window_t destination, xcb_atom_t type,
                       std::initializer_list<std::uint32_t> data);

}  // namespace platform::x11
