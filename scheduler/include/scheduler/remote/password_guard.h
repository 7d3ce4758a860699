#pragma once
// Wrong control passwords counted by the address they came from, for every
// connection of one remote interface together: an address that keeps
// guessing waits ever longer for its answers however many connections it
// opens, and while it owes a wait its offers are not even tried.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

class PasswordGuard {
  public:
    using Clock = std::chrono::steady_clock;

    // The wait after a first wrong password, doubling with each further one
    // up to the longest.
    static constexpr std::chrono::milliseconds kFirstWait{1000};
    static constexpr std::chrono::milliseconds kLongestWait{8000};
    // An address's count is forgotten this long after its last failure.
    static constexpr std::chrono::minutes kForgetAfter{15};
    // The addresses remembered at most; the longest quiet go first.
    static constexpr std::size_t kMostAddresses = 4096;

    // How long `address` must still wait before an offer of its is tried
    // (zero: at once).
    std::chrono::milliseconds WaitOwed(const std::string& address,
                                       Clock::time_point now = Clock::now());
    // Counts a wrong password from `address`; returns its count.
    int NoteFailure(const std::string& address, Clock::time_point now = Clock::now());
    // A right password clears the address's count.
    void NoteSuccess(const std::string& address);

  private:
    struct Record {
        int failures = 0;
        Clock::time_point last;
        Clock::time_point waitEnds;
    };
    void ForgetOld(Clock::time_point now);
    void MakeRoom();

    std::mutex m_mutex;
    std::unordered_map<std::string, Record> m_records;
};
