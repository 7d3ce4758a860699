#pragma once
// Waiting inside an action: the time passes in short steps so that the
// task's abort and a stop request (SIGINT/SIGTERM) end it at the next check.
#include "scheduler/actions/base_action.h"

// True when the whole time passed; false when the action was aborted or a
// stop was requested first.
bool PauseUnlessAborted(const CBaseAction& action, unsigned int ms);
// Whether the action should end now: aborted, or a stop was requested.
bool ShouldEndAction(const CBaseAction& action);
