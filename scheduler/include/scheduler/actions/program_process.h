#pragma once
// The run state of a program action: its running flag and the program it
// started and follows (a pid and a pidfd to wait on without polling). Copies
// follow nothing: an action's copy has not run.
// One that is let go is reaped in the background, so no child is left a
// zombie.
#include <sys/types.h>

#include <atomic>
#include <cstdint>

#include "platform/processes.h"

class CProgramProcess {
  public:
    CProgramProcess() = default;
    CProgramProcess(const CProgramProcess&) {}
    CProgramProcess& operator=(const CProgramProcess&) { return *this; }
    ~CProgramProcess() { Release(); }

    // Starts the program; 0 or an errno.
    int Start(const platform::SpawnRequest& request);
    bool Held() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // True when the program ended within `milliseconds`.
    bool WaitEnded(int milliseconds) const;
    // Reaps the ended program and forgets it: its exit code (128 + the signal
    // for one ended by a signal), -1 when it cannot be read.
    int Collect();
    // Follows the held program for up to `milliseconds`: 1 while it runs,
    // 0 once it has ended (its exit code then in `exitCode`, or 0 with
    // `unreadable` set when it could not be read) or when none is held.
    int Follow(int milliseconds, std::uint32_t& exitCode, bool& unreadable);
    // Asks the program to end (SIGTERM), waits up to `graceMs`, then kills
    // it; returns its exit code.
    int End(int graceMs);
    // Stops following the program; it is reaped in the background.
    void Release();

    // Set while the action's Run goes on.
    std::atomic<bool> m_bRunning{false};

  private:
    pid_t m_pid = -1;
    int m_pidfd = -1;
};
