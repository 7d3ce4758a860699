#pragma once
// A clock the test moves by hand: the scheduler's triggers read it instead of
// the system's for as long as the object lives.
#include <atomic>
#include <cstdint>

#include "common/date_time_span.h"
#include "scheduler/triggers/clock.h"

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
