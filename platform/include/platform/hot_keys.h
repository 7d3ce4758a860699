#pragma once
// Hot keys: keys taken for this process on the whole display, whatever
// window has the focus. On X11 each is grabbed on the root window of the
// display named by DISPLAY, through a connection of the object's own, so
// the presses never mix with the shared connection's events.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Modifier bits of a hot key.
inline constexpr std::uint16_t kHotKeyShift = 1;
inline constexpr std::uint16_t kHotKeyControl = 2;
inline constexpr std::uint16_t kHotKeyAlt = 4;
inline constexpr std::uint16_t kHotKeySuper = 8;

class HotKeys {
  public:
    HotKeys();
    ~HotKeys();
    HotKeys(const HotKeys&) = delete;
    HotKeys& operator=(const HotKeys&) = delete;

    // Takes the key with this virtual-key code and these modifier bits under
    // `id` (replacing what `id` held), whatever the Caps, Num and Scroll Lock
    // states. False, holding nothing under `id`, with the reason: no
    // display, no key for the code, or another program holds the key.
    bool Register(int id, std::uint16_t virtualKey, std::uint16_t modifiers, std::string& reason);
    // Gives the key held under `id` back; nothing when none.
    void Unregister(int id);
    // The ids of the keys pressed since the last call, in order; never waits.
    std::vector<int> TakePresses();

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace platform
