#pragma once
// The tasks' hot keys on the display, kept in step with the schedule by the
// loop thread (the only one that uses it). The display is opened only once
// some task has a key, and the grabs go with the object.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/hot_keys.h"

namespace sched {

// A task's key as the schedule has it now.
struct HotKeyWish {
    int id = 0;
    std::uint16_t virtualKey = 0;
    std::uint16_t modifiers = 0;  // the task's bits (CTask::kModShift, ...)
};

// A key the display refused, and why.
struct HotKeyRefusal {
    int id = 0;
    std::string reason;
};

class HotKeyDispatch {
  public:
    // Takes the keys of tasks that gained or changed one and gives back
    // those of tasks that lost theirs or went. A refused key is reported
    // once and tried again only when it changes. Talks to the display only
    // when something changed.
    std::vector<HotKeyRefusal> Sync(const std::vector<HotKeyWish>& wishes);
    // The IDs of the tasks whose key was pressed since the last call.
    std::vector<int> TakePresses();

  private:
    struct Key {
        std::uint16_t virtualKey = 0;
        std::uint16_t modifiers = 0;
        bool held = false;
    };
    void Drop(std::map<int, Key>::iterator entry);

    std::unique_ptr<platform::HotKeys> m_display;
    std::map<int, Key> m_keys;
};

// The platform's modifier bits for a task's (Shift, Ctrl, Alt, and the
// extended-key bit as the Super key).
std::uint16_t PlatformModifiers(std::uint16_t taskModifiers);

}  // namespace sched
