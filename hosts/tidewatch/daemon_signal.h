#pragma once
// Finding the running tidewatch daemons of a schedule file, to tell them to
// read it again (SIGHUP).
#include <string>

namespace tidewatch {

// The number of this user's daemons running `file` that were sent `signal`.
int SignalDaemons(const std::string& file, int signal);

}  // namespace tidewatch
