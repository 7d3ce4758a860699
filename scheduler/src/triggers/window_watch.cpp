#include "scheduler/triggers/window_watch.h"

#include "common/window_lookup.h"

namespace sched {

HWND FindWatchedWindow(const std::string& name, bool wildcards, platform::WatchRead read) {
    // The events are read once; the lookups below only go over the cache.
    bool first = true;
    const TopLevelWindowSource cached = [&](const auto& visit) {
        platform::VisitWatchedWindows(visit, first ? read : platform::WatchRead::Pending);
        first = false;
    };
    const HWND found = wildcards ? WildcardFindWindowIn(cached, name.c_str()) : kNoWindow;
    return found != kNoWindow ? found : FindWindowByExactTitleIn(cached, name);
}

}  // namespace sched
