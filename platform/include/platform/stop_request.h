#pragma once
// The process-wide stop request: set by SIGINT/SIGTERM handlers and stop
// buttons, read by every wait and every long read so that nothing unattended
// outlives a request to stop.
#include <csignal>

namespace platform {

// Async-signal-safe.
void RequestStop();
void ClearStopRequest();
bool StopRequested();

// Installs `handler` for SIGINT and SIGTERM, the signals that ask a program
// of the suite to stop. Null: one that only calls RequestStop().
void InstallStopSignals(void (*handler)(int) = nullptr);

}  // namespace platform
