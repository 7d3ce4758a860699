/*
 * Keeps a process-wide stop flag that any thread, or a SIGINT or SIGTERM handler, can raise, and
 * that workers poll with StopRequested; ClearStopRequest lowers it again.
 */
#include "platform/stop_request.h"

#include <atomic>
#include <csignal>

namespace platform {
namespace {

// Lock-free, so a signal handler may set it.
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void RequestStopOnSignal(int) {
    RequestStop();
}

}  // namespace

void RequestStop() {
    // Relaxed ordering is enough because the flag carries no other data with it.
    g_stopRequested.store(true, std::memory_order_relaxed);
}

void ClearStopRequest() {
    g_stopRequested.store(false, std::memory_order_relaxed);
}

bool StopRequested() {
    return g_stopRequested.load(std::memory_order_relaxed);
}

void InstallStopSignals(void (*handler)(int)) {
    // Value-initialized, so sa_flags is 0 and SA_RESTART is off: blocking calls interrupted by
    // these signals fail with EINTR. A null handler installs RequestStopOnSignal.
    struct sigaction action {};
    action.sa_handler = handler ? handler : RequestStopOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace platform
