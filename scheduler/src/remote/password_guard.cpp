/*
 * Counts wrong passwords per peer address and makes each address wait longer after each failure,
 * all under one mutex. NoteFailure records a failure and sets when that address's wait ends.
 * WaitOwed tells a caller how much of the wait is left, and NoteSuccess forgets the address. Each
 * failure first drops records idle for longer than kForgetAfter. MakeRoom keeps the table below
 * kMostAddresses before a new address is added.
 */
#include "scheduler/remote/password_guard.h"

#include <algorithm>

namespace {

// Doublings after which the wait stays at its longest.
constexpr int kMostDoublings = 3;

std::chrono::milliseconds WaitAfter(int failures) {
    // The wait doubles with each failure, starting from kFirstWait. Failure 1 gives kFirstWait, 2
    // gives twice that, 3 four times, and 4 or more eight times, always capped at kLongestWait. A
    // count of zero or less clamps to kFirstWait.
    const int doublings = std::clamp(failures - 1, 0, kMostDoublings);
    return std::min(PasswordGuard::kFirstWait * (1 << doublings), PasswordGuard::kLongestWait);
}

}  // namespace

std::chrono::milliseconds PasswordGuard::WaitOwed(const std::string& address,
                                                  Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    const auto it = m_records.find(address);
    if (it == m_records.end() || it->second.waitEnds <= now) return std::chrono::milliseconds(0);
    // Rounded up, so a caller that waits this long never wakes a fraction of a millisecond early.
    return std::chrono::ceil<std::chrono::milliseconds>(it->second.waitEnds - now);
}

int PasswordGuard::NoteFailure(const std::string& address, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    ForgetOld(now);
    auto it = m_records.find(address);
    if (it == m_records.end()) {
        // Room is made only when a new address is added. A failure from an address already in the
        // table never pushes another address out.
        MakeRoom();
        it = m_records.emplace(address, Record{}).first;
    }
    Record& record = it->second;
    ++record.failures;
    record.last = now;
    record.waitEnds = now + WaitAfter(record.failures);
    return record.failures;
}

void PasswordGuard::NoteSuccess(const std::string& address) {
    std::lock_guard lock(m_mutex);
    m_records.erase(address);
}

void PasswordGuard::ForgetOld(Clock::time_point now) {
    std::erase_if(m_records,
                  [&](const auto& entry) { return now - entry.second.last > kForgetAfter; });
}

void PasswordGuard::MakeRoom() {
    // Many addresses guessing at once: the one quiet longest is dropped, so
    // the memory stays bounded and the busiest guessers stay counted.
    while (m_records.size() >= kMostAddresses) {
        const auto quietest = std::min_element(
            m_records.begin(), m_records.end(),
            [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
        m_records.erase(quietest);
    }
}
