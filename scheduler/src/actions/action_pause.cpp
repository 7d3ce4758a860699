/*
 * A busy-polled pause for actions that ends early when the action is aborted or a stop is
 * requested, checking every millisecond.
 */
#include "scheduler/actions/action_pause.h"

#include <chrono>
#include <thread>

#include "platform/stop_request.h"

namespace {

constexpr auto kCheckStep = std::chrono::milliseconds(1);

}  // namespace

bool ShouldEndAction(const CBaseAction& action) {
    return action.IsAbort() != 0 || platform::StopRequested();
}

bool PauseUnlessAborted(const CBaseAction& action, unsigned int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (ShouldEndAction(action)) return false;
        std::this_thread::sleep_for(kCheckStep);
    }
    // This final check makes a stop that arrives during the last step report false; with ms 0 the
    // loop is skipped and only this check runs.
    return !ShouldEndAction(action);
}
