#pragma once
// Facts about the desktop that macros read: screen pixels, how long the user
// has been idle, whether a window's program still answers, and the bell. On
// X11 each answer comes from the display named by DISPLAY; without one every
// call answers "nothing" or false with the reason.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/window_handle.h"

namespace platform {

// The colour of the screen pixel at (x, y), root window coordinates, laid
// out as 0x00BBGGRR. Nothing off the screen or without a display.
std::optional<std::uint32_t> ReadScreenPixel(int x, int y, std::string& reason);

// Milliseconds since the last keyboard or mouse input; nothing (and the
// reason) without a display or its screen-saver extension.
std::optional<std::uint64_t> UserIdleTime(std::string& reason);

enum class WindowAnswer { Answered, Silent, NoWindow };

// Asks the window's program to answer (_NET_WM_PING where the window takes
// it, otherwise a round trip to the server that proves the window exists) and
// waits at most `limit` (or until a stop request) for the answer.
WindowAnswer PingWindow(HWND window, std::chrono::milliseconds limit);

// Rings the display's bell; false (and the reason) without a display.
bool RingBell(std::string& reason);

}  // namespace platform
