#pragma once
// The desktop's top-level windows kept in a cache that X events update, for
// callers that look at them again and again (the scheduler's window
// triggers). The watch has a connection of its own, opened on first use; it
// listens for changes of the window manager's client list, of the root
// window's children and of each window's title, and reads from the server
// only the windows that changed. A lost connection is reported once, the
// cache is then empty, and it is opened again at most once per
// kWindowWatchRetry.
#include <chrono>
#include <functional>

#include "platform/display.h"

namespace platform {

inline constexpr std::chrono::seconds kWindowWatchRetry{10};

enum class WatchRead {
    // What the server has sent so far; waits for nothing when nothing changed.
    Pending,
    // After one round trip on the watch's connection, so that every change
    // the server made before the call is in the cache.
    Settled,
};

// Hands the windows to `visit`, in the order and with the fields
// EnumTopLevelWindows gives, until it returns false. Must not be called
// again from inside `visit`.
void VisitWatchedWindows(const std::function<bool(const TopLevelWindow&)>& visit, WatchRead read);

// How many windows the watch has read from the server since the process
// started (a window read once stays cached until it changes).
unsigned long long WatchedWindowReads();

}  // namespace platform
