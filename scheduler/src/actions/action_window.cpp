/*
 * Finds a window for an action, trying the wildcard pattern first when asked and falling back to
 * an exact title match.
 */
#include "actions/action_window.h"

#include "common/window_lookup.h"
#include "platform/display.h"

HWND FindActionWindow(const std::string& title, bool wildcards) {
    // An empty title never finds a window, even by exact match.
    if (title.empty()) return kNoWindow;
    HWND found = kNoWindow;
    if (wildcards) {
        platform::EnumTopLevelWindows([&](const platform::TopLevelWindow& window) {
            // Returning true moves the enumeration on to the next window; returning false stops it
            // at the first match.
            if (window.owner != kNoWindow || window.title.empty() ||
                !WildcardCompare(window.title, title, 0))
                return true;
            found = window.id;
            return false;
        });
    }
    return found != kNoWindow ? found : FindWindowByExactTitle(title);
}
