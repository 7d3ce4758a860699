/*
 * The signal handler only sets a flag and calls CMacro::RequestStopAll; TakeCloseRequest reads and
 * clears the flag, so each request is seen once.
 */
#include "app/close_signals.h"

#include <csignal>

#include "engine/macro.h"
#include "platform/stop_request.h"

namespace {

volatile std::sig_atomic_t g_closeRequested = 0;

void OnCloseSignal(int) {
    g_closeRequested = 1;
    CMacro::RequestStopAll();
}

}  // namespace

void InstallCloseSignals() {
    platform::InstallStopSignals(OnCloseSignal);
}

bool TakeCloseRequest() {
    if (!g_closeRequested) return false;
    g_closeRequested = 0;
    return true;
}
