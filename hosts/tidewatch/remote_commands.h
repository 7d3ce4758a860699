#pragma once
// tidewatch --remote=URL: the listing and the changes of the shell made to a
// schedule that another tidewatch serves over SOAP.
#include "options.h"

namespace tidewatch {

// The password comes from $TIDEWATCH_PASSWORD, else it is the control
// password set here. 0, kExitNoDaemon when the service cannot be reached or
// refuses, or the exit code of the change.
int RemoteCommand(const Options& options);

}  // namespace tidewatch
