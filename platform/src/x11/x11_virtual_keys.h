#pragma once
// Windows virtual-key codes and the X keysyms that stand in for them.
#include <xcb/xcb.h>

#include <cstdint>

namespace platform::x11 {

// The keysym for a virtual key; XCB_NO_SYMBOL when none fits.
xcb_keysym_t KeysymForVirtualKey(std::uint8_t virtualKey);

// Numeric-keypad keys whose symbol depends on the Num Lock state.
bool IsNumLockDependent(std::uint8_t virtualKey);

}  // namespace platform::x11
