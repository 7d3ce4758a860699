#include "app/close_signals.h"

#include <csignal>

#include "engine/macro.h"

namespace {

volatile std::sig_atomic_t g_closeRequested = 0;

void OnCloseSignal(int) {
    g_closeRequested = 1;
    CMacro::RequestStopAll();
}

}  // namespace

void InstallCloseSignals() {
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool TakeCloseRequest() {
    if (!g_closeRequested) return false;
    g_closeRequested = 0;
    return true;
}
