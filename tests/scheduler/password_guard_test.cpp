// Wrong passwords counted by address: the waits they cost, what clears and
// what forgets a count, and the bound on what is remembered.
#include "scheduler/remote/password_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using std::chrono::milliseconds;
using Clock = PasswordGuard::Clock;

// Each failure from an address returns its running count and owes a wait, counted from that
// failure, of 1 s doubled per further failure: 1, 2, 4, 8 s, then 8 s again at the cap. Other
// addresses owe nothing, and once the wait has passed nothing is owed.
TEST(PasswordGuard, EachWrongPasswordDoublesTheWaitUpToTheLongest) {
    PasswordGuard guard;
    const Clock::time_point start = Clock::now();
    const milliseconds expected[] = {milliseconds(1000), milliseconds(2000), milliseconds(4000),
                                     milliseconds(8000), milliseconds(8000)};
    Clock::time_point now = start;
    int count = 0;
    for (const milliseconds wait : expected) {
        SCOPED_TRACE(count + 1);
        EXPECT_EQ(guard.NoteFailure("192.0.2.7", now), ++count);
        EXPECT_EQ(guard.WaitOwed("192.0.2.7", now), wait);
        EXPECT_EQ(guard.WaitOwed("192.0.2.8", now), milliseconds(0)) << "another address";
        // Moving the clock past each wait keeps the next failure from landing inside the previous
        // wait.
        now += wait;
        EXPECT_EQ(guard.WaitOwed("192.0.2.7", now), milliseconds(0)) << "the wait is over";
    }
}

TEST(PasswordGuard, ARightPasswordOrAQuietQuarterHourStartsAgain) {
    PasswordGuard guard;
    const Clock::time_point start = Clock::now();
    guard.NoteFailure("::1", start);
    guard.NoteFailure("::1", start);
    // A success clears the count, so the next failure counts 1 again.
    guard.NoteSuccess("::1");
    EXPECT_EQ(guard.NoteFailure("::1", start), 1);

    guard.NoteFailure("::1", start);
    // Exactly kForgetAfter after the last failure the count is kept; later is kForgetAfter plus
    // one millisecond after that failure, so the count is forgotten and starts again at 1.
    EXPECT_EQ(guard.NoteFailure("::1", start + PasswordGuard::kForgetAfter), 3) << "not yet";
    const Clock::time_point later = start + 2 * PasswordGuard::kForgetAfter + milliseconds(1);
    EXPECT_EQ(guard.NoteFailure("::1", later), 1);
}

// Guesses from more addresses than it keeps: the one quiet longest goes,
// the rest stay counted.
TEST(PasswordGuard, RemembersABoundedNumberOfAddresses) {
    PasswordGuard guard;
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i <= PasswordGuard::kMostAddresses; ++i)
        guard.NoteFailure("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256),
                          start + milliseconds(i));
    const Clock::time_point now = start + milliseconds(PasswordGuard::kMostAddresses + 1);
    EXPECT_EQ(guard.NoteFailure("10.0.16.0", now), 2) << "the newest";
    EXPECT_EQ(guard.NoteFailure("10.0.0.1", now), 2);
    EXPECT_EQ(guard.NoteFailure("10.0.0.0", now), 1) << "the quietest was dropped";
}

}  // namespace
