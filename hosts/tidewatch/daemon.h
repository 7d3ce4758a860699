#pragma once
// Running a schedule in the foreground until SIGTERM or SIGINT; SIGHUP
// reloads the file.
#include "options.h"

namespace tidewatch {

int RunDaemon(const Options& options);

}  // namespace tidewatch
