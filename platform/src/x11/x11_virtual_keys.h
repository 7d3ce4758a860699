#pragma once
// The X keysyms that stand in for Windows virtual-key codes
// (platform/virtual_keys.h).
#include <xcb/xcb.h>

#include <cstdint>

namespace platform::x11 {

// The keysym for a virtual key; XCB_NO_SYMBOL when none fits.
xcb_keysym_t KeysymForVirtualKey(std::uint8_t virtualKey);

}  // namespace platform::x11
