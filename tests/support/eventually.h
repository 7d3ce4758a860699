#pragma once
// Waits for what real threads and processes will make true: polls the
// condition every 10 ms until it holds or `seconds` pass, and looks once more
// at the end. Long enough for a loaded machine; a condition that holds ends
// the wait at once.
#include <chrono>
#include <thread>

namespace testsupport {

inline constexpr int kEventuallySeconds = 30;

template <typename Condition>
bool Eventually(Condition condition, int seconds = kEventuallySeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

}  // namespace testsupport
