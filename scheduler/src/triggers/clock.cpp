/*
 * Gives the scheduler its current time and its random numbers, which tests can replace for a scope
 * through ScopedClock and ScopedRandom. Replacements are process-wide and guarded by one lock.
 * Each guard restores what it replaced, so nested guards must end in reverse order of creation.
 */
#include "scheduler/triggers/clock.h"

#include <atomic>
#include <mutex>
#include <random>
#include <utility>

namespace sched {
namespace {

std::mutex g_lock;
ClockFunction g_clock;
// Whether a clock is installed: the scheduler asks for the time for every
// task it checks, and without a test clock that needs no lock.
std::atomic<bool> g_clockInstalled{false};
RandomFunction g_random;

int SystemRandom(int low, int high) {
    static std::mutex lock;
    static std::mt19937 engine{std::random_device{}()};
    std::lock_guard<std::mutex> guard(lock);
    return std::uniform_int_distribution<int>(low, high)(engine);
}

}  // namespace

COleDateTime Now() {
    if (!g_clockInstalled.load(std::memory_order_acquire)) return COleDateTime::GetCurrentTime();
    // The function is copied under the lock and called after the lock is released, so a clock that
    // itself takes g_lock cannot deadlock here.
    ClockFunction clock;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        clock = g_clock;
    }
    return clock ? clock() : COleDateTime::GetCurrentTime();
}

int Random(int low, int high) {
    // Reversed bounds are swapped, since the distribution needs low <= high; Random(5, 1)
    // therefore draws from 1 to 5.
    if (low > high) std::swap(low, high);
    RandomFunction random;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        random = g_random;
    }
    return random ? random(low, high) : SystemRandom(low, high);
}

ScopedClock::ScopedClock(ClockFunction clock) {
    std::lock_guard<std::mutex> guard(g_lock);
    m_previous = std::exchange(g_clock, std::move(clock));
    g_clockInstalled = static_cast<bool>(g_clock);
}

ScopedClock::~ScopedClock() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_clock = std::move(m_previous);
    g_clockInstalled = static_cast<bool>(g_clock);
}

ScopedRandom::ScopedRandom(RandomFunction random) {
    std::lock_guard<std::mutex> guard(g_lock);
    m_previous = std::exchange(g_random, std::move(random));
}

ScopedRandom::~ScopedRandom() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_random = std::move(m_previous);
}

}  // namespace sched
