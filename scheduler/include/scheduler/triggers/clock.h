#pragma once
// The scheduler's "now" and its random numbers, each replaceable so that
// tests set the time and the draws.
#include <functional>

#include "scheduler/archive/date_time.h"

namespace sched {

using ClockFunction = std::function<COleDateTime()>;
using RandomFunction = std::function<int(int low, int high)>;

// The local time in whole seconds, or what the installed clock says.
COleDateTime Now();
// A whole number from low to high inclusive (the bounds in either order).
int Random(int low, int high);

// Installs a clock (an empty function restores the system clock) for the
// object's lifetime.
class ScopedClock {
  public:
    explicit ScopedClock(ClockFunction clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

  private:
    ClockFunction m_previous;
};

class ScopedRandom {
  public:
    explicit ScopedRandom(RandomFunction random);
    ~ScopedRandom();
    ScopedRandom(const ScopedRandom&) = delete;
    ScopedRandom& operator=(const ScopedRandom&) = delete;

  private:
    RandomFunction m_previous;
};

}  // namespace sched
