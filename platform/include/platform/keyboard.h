#pragma once
// Synthetic keyboard input. Keys are named by Windows virtual-key codes (the
// suite's stored key language uses them); characters by Unicode code point.
// The system keyboard is XTest on the X display; without a display every
// call fails and one line goes to the problem sink.
#include <cstdint>

#include "platform/virtual_keys.h"

namespace platform {

// The lock keys, by the names callers of IsLockOn know them.
inline constexpr std::uint8_t kVkCapital = vk::kCapital;
inline constexpr std::uint8_t kVkNumLock = vk::kNumLock;
inline constexpr std::uint8_t kVkScroll = vk::kScroll;

class Keyboard {
  public:
    virtual ~Keyboard() = default;

    // False when no events can be sent at all.
    virtual bool Available() = 0;
    // Presses or releases the key of a virtual-key code. Numeric-keypad keys
    // (96 to 111) give their keypad symbol whatever the Num Lock state.
    virtual bool SendVirtualKey(std::uint8_t virtualKey, bool down) = 0;
    // Presses and releases the key that types `ch`, with Shift around it when
    // its key needs Shift and Shift is not already down; a character the
    // keymap lacks is typed through a spare key bound to it.
    virtual bool TypeCharacter(char32_t ch) = 0;
    // Whether Caps Lock, Num Lock or Scroll Lock (by virtual key) is on.
    virtual bool IsLockOn(std::uint8_t virtualKey) = 0;
    // Returns once the display has taken every event sent so far.
    virtual void Flush() = 0;
};

// The keyboard of the current display (one per process, thread-safe).
Keyboard& SystemKeyboard();

}  // namespace platform
