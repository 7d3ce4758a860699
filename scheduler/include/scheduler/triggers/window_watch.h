#pragma once
// Window lookups for the window triggers, from the process's shared window
// watch (platform/window_watch.h) instead of a fresh read of every window.
#include <string>

#include "platform/window_handle.h"
#include "platform/window_watch.h"

namespace sched {

// The window `name` finds: with `wildcards` the first visible window
// without owner whose title the pattern matches, the way the engine's
// lookups match; otherwise, or when the pattern finds none, the first
// window whose whole title is `name`.
HWND FindWatchedWindow(const std::string& name, bool wildcards, platform::WatchRead read);

}  // namespace sched
