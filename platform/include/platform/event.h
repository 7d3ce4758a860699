#pragma once
// A manual-reset event that poll() can wait on beside sockets: once set, it
// stays set until reset, and every waiter wakes.
#include <cstdint>

namespace platform {

class Event {
  public:
    Event();
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event is set within the time (-1: no limit).
    bool Wait(int timeoutMs) const;
    // Readable while the event is set.
    int Fd() const { return m_fd; }

  private:
    int m_fd = -1;
};

}  // namespace platform
