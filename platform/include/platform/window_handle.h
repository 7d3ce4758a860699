#pragma once
// A top-level window as the suite's window functions name it. On X11 it is
// the client window's XID; 0 is "no window".
#include <cstdint>

using HWND = std::uint32_t;
inline constexpr HWND kNoWindow = 0;
