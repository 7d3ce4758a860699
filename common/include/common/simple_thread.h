#pragma once
// CSimpleThread: a thread that runs Go() and has a stop event it is asked to
// watch. Stop() asks, waits up to the stop time-out, then calls ForceStop()
// (which unblocks whatever the thread waits on: a derived class closes its
// sockets) and waits for the thread to end. No thread is ever killed: that
// would leave locks held and memory half-written.
#include <atomic>
#include <thread>

#include "platform/event.h"

//
// A derived class calls Stop() in its own destructor: the thread must end
// while the object it runs in is still whole.
class CSimpleThread {
  public:
    CSimpleThread() = default;
    virtual ~CSimpleThread();
    CSimpleThread(const CSimpleThread&) = delete;
    CSimpleThread& operator=(const CSimpleThread&) = delete;

    // Starts the thread running Go(); false when it already runs.
    bool Start();
    virtual void InitiateShutdown() { m_stopEvent.Set(); }
    // From another thread: ask, wait, force, join. From the thread itself:
    // only ask.
    void Stop();
    bool IsRunning() const { return m_running.load(); }
    std::thread::id GetThreadId() const { return m_thread.get_id(); }

  protected:
    virtual void Go() = 0;
    // Called when the thread did not end within the stop time-out.
    virtual void ForceStop() {}
    platform::Event m_stopEvent;
    int m_nStopTimeoutMs = 1000;

  private:
    void Run();

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    platform::Event m_finished;
};
