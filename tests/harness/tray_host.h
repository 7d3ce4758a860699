#pragma once
// A system tray (trayer) on the test X server, for tests that need a tray
// to exist or an icon in it to click. Call UseTestDisplay() first.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/window_handle.h"
#include "support/temp_dir.h"

namespace testsupport {

class TrayHost {
  public:
    // Starts the tray and waits (up to a generous limit) until it owns the
    // tray selection; Ready() tells whether it did.
    TrayHost();
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    bool Ready() const { return m_ready; }
    // Stops the tray and waits until the tray selection has no owner; false
    // when it still has one.
    bool Stop();

    struct Contents {
        HWND tray = kNoWindow;    // the tray's panel, the icons' ancestor
        std::vector<HWND> icons;  // the docked icon windows, outermost first
    };
    Contents Read() const;
    // Waits until at least `count` icons are docked; what the tray then holds.
    Contents WaitForIcons(std::size_t count) const;

    // The centre of a window in screen coordinates, where a click hits it;
    // nothing when the window does not exist.
    static std::optional<POINT> ScreenCentre(HWND window);
    // The same once the window is shown and has stopped moving; what to
    // click right after docking.
    static std::optional<POINT> SettledCentre(HWND window);
    // The window and all its ancestors are mapped.
    static bool IsViewable(HWND window);
    // The tray's log (its stderr), for failure messages.
    std::string Log() const;

  private:
    TempDir m_dir;
    pid_t m_pid = -1;
    bool m_ready = false;
};

}  // namespace testsupport
