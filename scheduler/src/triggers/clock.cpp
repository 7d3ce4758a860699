#include "scheduler/triggers/clock.h"

#include <mutex>
#include <random>
#include <utility>

namespace sched {
namespace {

std::mutex g_lock;
ClockFunction g_clock;
RandomFunction g_random;

int SystemRandom(int low, int high) {
    static std::mutex lock;
    static std::mt19937 engine{std::random_device{}()};
    std::lock_guard<std::mutex> guard(lock);
    return std::uniform_int_distribution<int>(low, high)(engine);
}

}  // namespace

COleDateTime Now() {
    ClockFunction clock;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        clock = g_clock;
    }
    return clock ? clock() : COleDateTime::GetCurrentTime();
}

int Random(int low, int high) {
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
}

ScopedClock::~ScopedClock() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_clock = std::move(m_previous);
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
