#pragma once
// veskmsg's display mode: shows the message of a file in a window until it
// is closed, its time-out passes, or SIGINT/SIGTERM arrives. Without a
// display the message goes to standard error and the exit code says so.
#include "display_options.h"

inline constexpr int kExitNoDisplay = 3;

// The exit code: 0 shown, 1 the file could not be read, kExitNoDisplay.
int DisplayMessageFile(const DisplayOptions& options);
