#pragma once
// Running processes (read from /proc) and starting programs without a shell.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct ProcessInfo {
    std::uint32_t pid = 0;
    // The executable's path (/proc/<pid>/exe), or when that cannot be read
    // (another user's process), the program named by argv[0].
    std::string executable;
    // argv[0] as the process was started, which may be a bare name.
    std::string commandName;
};

// Every live process; zombies (ended, not yet reaped) are left out.
std::vector<ProcessInfo> ListProcesses();

bool ProcessExists(std::uint32_t pid);

// The arguments a live process was started with, argv[0] included; empty
// when it has gone.
std::vector<std::string> ProcessArguments(std::uint32_t pid);
// A process's working directory; empty when it has gone or belongs to
// another user (whose directory cannot be read).
std::string ProcessDirectory(std::uint32_t pid);

// Walks the live processes until `matches` accepts a name of one: its id, or
// 0. Each process is offered by its executable's path first and, only when
// that is not accepted, by argv[0], so that a search stops early and reads
// little; zombies are left out.
std::uint32_t FindProcess(const std::function<bool(const std::string& name)>& matches);

struct SpawnRequest {
    std::string executable;         // a path to the program file
    std::vector<std::string> argv;  // argv[0] included
    std::string directory;          // empty: the current directory
    // Starts the program in a process group of its own, so that it can be
    // ended together with the programs it starts (a shell's children).
    bool ownProcessGroup = false;
    // A descriptor the program keeps open under the same number (one made
    // close-on-exec, so that programs started meanwhile by other threads do
    // not get it); -1 for none.
    int passDescriptor = -1;
};

// Starts the program, with the environment of ChildEnvironment()
// (platform/thread_display.h); the new pid, or -1 with `error` set to an
// errno.
pid_t SpawnProcess(const SpawnRequest& request, int& error);

// Waits for a child this process started and returns its exit code (128 +
// the signal for one killed by a signal); -1 when `pid` is not our child;
// kChildWaitStopped when a stop request (SIGINT, SIGTERM) ended the wait
// first, the child still running.
inline constexpr int kChildWaitStopped = -2;
int WaitForChild(pid_t pid);

// Collects a child whenever it ends, so that it leaves no zombie: for a
// thread of its own, which nothing waits on.
void ReapChild(pid_t pid);

// Waits for any process to end (through a pidfd); false when the process
// does not exist. Its exit code is only known to its parent. A stop request
// ends the wait early.
bool WaitForExit(pid_t pid);

// The final target of a symbolic link, or empty when `path` is none.
std::string ResolveLink(const std::string& path);

}  // namespace platform
