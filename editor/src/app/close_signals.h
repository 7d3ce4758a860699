#pragma once
// SIGINT and SIGTERM while the window is open: a running macro stops after
// its current line (the engine watches the process's stop request), and the
// window closes as its Close button would. A click on the tray's stop icon
// stops only the macro, so the window keeps its own record of signals.

void InstallCloseSignals();
// True once a signal asked the editor to close (until taken).
bool TakeCloseRequest();
