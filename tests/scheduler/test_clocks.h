#pragma once
// Clocks the scheduler's triggers read instead of the system's, for as long
// as the object lives.
#include <atomic>
#include <cstdint>

#include "common/date_time_span.h"
#include "scheduler/triggers/clock.h"

// A clock the test moves by hand.
class ManualClock {
  public:
    explicit ManualClock(COleDateTime start)
        : m_seconds(start - COleDateTime()), m_scope([this] { return Now(); }) {}
    COleDateTime Now() const { return COleDateTime() + m_seconds.load(); }
    void Set(const COleDateTime& time) { m_seconds = time - COleDateTime(); }

  private:
    std::atomic<std::int64_t> m_seconds;
    sched::ScopedClock m_scope;
};

// A clock that moves an hour on at every reading, so that every visit of a
// trigger finds a check due.
class SteppingClock {
  public:
    static constexpr std::int64_t kStepSeconds = 3600;
    SteppingClock()
        : m_now(2026, 3, 1, 12, 0, 0), m_clock([this] { return m_now = m_now + kStepSeconds; }) {}

  private:
    COleDateTime m_now;
    sched::ScopedClock m_clock;
};
