#pragma once
// The shared test X server and the probe window that tests type into.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "support/temp_dir.h"

namespace testsupport {

// Points DISPLAY at the test X server started by the x11 session fixture
// (its display is in the file named by VESK_X11_DISPLAY_FILE). True when a
// display is set afterwards.
bool UseTestDisplay();

// One probe process: a window with the given title that records what it
// receives (see tests/apps/probe.cpp for the lines it writes).
class ProbeWindow {
  public:
    struct Options {
        std::string dialogTitle{};  // an owned second window, when not empty
        bool hidden = false;
        bool keepOpen = false;              // records a close request and stays open
        bool noFocus = false;               // never takes the keyboard focus
        bool hiddenOwner = false;           // transient for a window that is never shown
        int stepWidth = 0, stepHeight = 0;  // a size grid, as a terminal's
        std::string nameType{};             // "compound" or "string": only WM_NAME, raw bytes
        std::string colour{};               // "RRGGBB": the window's fill, white when empty
        bool noPing = false;                // does not offer _NET_WM_PING
    };

    explicit ProbeWindow(const std::string& title) : ProbeWindow(title, Options{}) {}
    ProbeWindow(const std::string& title, const Options& options);
    ~ProbeWindow();
    ProbeWindow(const ProbeWindow&) = delete;
    ProbeWindow& operator=(const ProbeWindow&) = delete;

    // Waits (up to a generous limit) until the probe has written this line.
    bool WaitForLine(const std::string& line) const;
    std::vector<std::string> Lines() const;
    pid_t Pid() const { return m_pid; }
    // The characters typed, in order.
    std::string Text() const;
    // The key presses ("key ..." lines without the prefix), modifier and lock
    // keys left out.
    std::vector<std::string> Keys() const;

  private:
    bool HasEnded() const;

    TempDir m_dir;
    std::string m_out;
    pid_t m_pid = -1;
};

// Waits (up to a generous limit) until `condition` holds; false when it never
// does.
bool WaitUntil(const std::function<bool()>& condition);

// Waits (up to a generous limit) until a top-level window with this title is
// listed, visible or not as asked; a failed expectation when it never is.
platform::TopLevelWindow WaitForWindow(const std::string& title, bool visible = true);

// A probe window that holds the keyboard focus.
class FocusedProbe {
  public:
    explicit FocusedProbe(const std::string& title);
    // Sends a marker key (F12) and waits until the probe has it: everything
    // sent before has arrived.
    bool Settle() const;
    const ProbeWindow& Probe() const { return m_probe; }
    HWND Window() const { return m_window; }

  private:
    ProbeWindow m_probe;
    HWND m_window = kNoWindow;
};

// Renames a window from another program (xprop), as a program retitles its
// own window: both the UTF-8 and the classic title property.
bool RetitleWindow(HWND window, const std::string& title);

}  // namespace testsupport
