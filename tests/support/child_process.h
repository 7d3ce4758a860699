#pragma once
// Runs a function in a forked child process, for tests of what several
// processes do to one file at the same moment.
#include <sys/types.h>

#include <functional>

namespace testsupport {

// Starts `body` in a child; the child exits with its return value.
pid_t ForkChild(const std::function<int()>& body);
// Waits for the child; its exit code, or 128 + the signal that ended it.
int WaitChild(pid_t pid);

}  // namespace testsupport
