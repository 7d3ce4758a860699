#pragma once
// The thread of one task's runs, with what the scheduler loop needs to know
// about a run without waiting for it: whether the worker started, when the
// run began, and the task as it was then (for saving while the worker holds
// the task's lock).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "loop/private_desktop.h"
#include "platform/event.h"

class CTask;

class CTaskWorker {
  public:
    using Clock = std::chrono::steady_clock;

    ~CTaskWorker();

    // Starts `task.RunWorker()` on a new thread.
    void Start(CTask& task, std::unique_ptr<CTask> storedCopy, int runningTimeoutMs,
               int completeTimeoutMs);
    // Called by the worker itself.
    void MarkStarted();
    void MarkEnded();
    // True when the thread has ended within `milliseconds` (-1: no limit).
    bool WaitEnded(int milliseconds);
    bool HasEnded();
    bool HasCompletedRun() const { return m_bCompletedRun; }
    void CheckTimeouts(const CTask& task);

    // Set by an abort, so that waits inside the run end at once.
    platform::Event m_abortEvent;
    std::unique_ptr<CTask> m_pStoredCopy;
    // The run's own desktop, started and ended on the worker thread.
    CPrivateDesktop m_desktop;

  private:
    std::thread m_thread;
    std::mutex m_joinMutex;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_bStarted = false;
    bool m_bEnded = true;
    std::atomic<bool> m_bCompletedRun{false};
    bool m_bStartLogged = false;
    bool m_bCompleteLogged = false;
    Clock::time_point m_start;
    int m_nRunningTimeoutMs = 10000;
    int m_nCompleteTimeoutMs = 10000;
};
