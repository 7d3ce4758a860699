#pragma once
// A display for one thread only. A task that runs on a private X server
// points its worker thread at that server while the rest of the process
// (other tasks on other threads) stays on the user's display: setting
// DISPLAY for the whole process would move them all.
//
// While a ScopedThreadDisplay lives, on its thread
//   - the X backend (windows, keyboard, pointer, clipboard) talks to the
//     named display over a connection of that thread's own, and
//   - every program started through SpawnProcess gets DISPLAY=<display>.
// Other threads see nothing of it.
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ScopedThreadDisplay {
  public:
    explicit ScopedThreadDisplay(const std::string& display);
    // Closes the thread's connection to the display (first putting back the
    // keys the keyboard bound there) and restores the thread's former
    // display. Must end on the thread that made it.
    ~ScopedThreadDisplay();
    ScopedThreadDisplay(const ScopedThreadDisplay&) = delete;
    ScopedThreadDisplay& operator=(const ScopedThreadDisplay&) = delete;

  private:
    std::optional<std::string> m_previous;
};

// The display this thread was pointed at, if any.
std::optional<std::string> ThreadDisplay();

// The environment for a program this thread starts: the process's own, with
// DISPLAY replaced while the thread has a display of its own.
std::vector<std::string> ChildEnvironment();

}  // namespace platform
