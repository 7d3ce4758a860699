#pragma once
// The hot keys of the tasks and of the schedule itself on the display, kept
// in step with the schedule by the loop thread (the only one that uses it).
// The display is opened only once some key is wanted, and the grabs go with
// the object.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/hot_keys.h"

namespace sched {

// Whose key it is: a task's ID, or the schedule's own key, which lies
// outside the range of task IDs.
using HotKeyOwner = std::int64_t;
inline constexpr HotKeyOwner kScheduleKeyOwner = HotKeyOwner{std::numeric_limits<int>::max()} + 1;

// A key as the schedule has it now.
struct HotKeyWish {
    HotKeyOwner owner = 0;
    std::uint16_t virtualKey = 0;
    std::uint16_t modifiers = 0;  // the task's bits (CTask::kModShift, ...)
};

// A key the display refused, and why.
struct HotKeyRefusal {
    HotKeyOwner owner = 0;
    std::string reason;
};

class HotKeyDispatch {
  public:
    // Takes the keys of owners that gained or changed one and gives back
    // those of owners that lost theirs or went. A refused key is reported
    // once and tried again only when it changes. Talks to the display only
    // when something changed.
    std::vector<HotKeyRefusal> Sync(const std::vector<HotKeyWish>& wishes);
    // The owners whose key was pressed since the last call.
    std::vector<HotKeyOwner> TakePresses();

  private:
    struct Key {
        std::uint16_t virtualKey = 0;
        std::uint16_t modifiers = 0;
        int grabId = 0;  // the display's id of the key, while held
        bool held = false;
    };
    void Drop(std::map<HotKeyOwner, Key>::iterator entry);
    // An id the display holds no key under.
    int FreeGrabId();

    std::unique_ptr<platform::HotKeys> m_display;
    std::map<HotKeyOwner, Key> m_keys;
    std::map<int, HotKeyOwner> m_grabOwners;
    int m_nLastGrabId = 0;
};

// The platform's modifier bits for a task's (Shift, Ctrl, Alt, and the
// extended-key bit as the Super key).
std::uint16_t PlatformModifiers(std::uint16_t taskModifiers);

}  // namespace sched
