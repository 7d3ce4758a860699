#pragma once
// CThreadHandles: the worker threads a server or scheduler has started, so
// that it can tell whether any still run and wait for them at shutdown.
//
// Threads are never killed (that leaves locks held and memory half-written):
// TerminateAll waits up to its time, then lets go of the threads still
// running, reports them in the error log, and answers how many there were.
// Their routines must watch a stop flag of their owner to end.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

using ThreadRoutine = unsigned (*)(void* argument);

class CThreadHandles {
  public:
    CThreadHandles() = default;
    ~CThreadHandles();
    CThreadHandles(const CThreadHandles&) = delete;
    CThreadHandles& operator=(const CThreadHandles&) = delete;

    // Starts `routine(argument)`; its id goes to `threadId` when given.
    bool CreateThread(ThreadRoutine routine, void* argument, unsigned long* threadId = nullptr);
    // Forgets the threads that have ended.
    void CloseInactiveHandles();
    bool IsRunning();
    // Waits up to `milliseconds` for every thread; the number left running.
    std::size_t TerminateAll(unsigned long milliseconds);

  private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
        unsigned long id;
    };

    std::mutex m_mutex;
    std::list<Worker> m_workers;
    unsigned long m_nNextId = 1;
};
