#pragma once
// The task list that LIST sends, made at most once a second however many
// clients ask: making it copies every description under the scheduler's
// lock, which the loop needs too, so a crowd of clients listing a large
// schedule would otherwise keep the loop waiting.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

class CScheduler;

class TaskListCache {
  public:
    static constexpr std::chrono::milliseconds kMaxAge{1000};

    explicit TaskListCache(CScheduler& scheduler) : m_scheduler(scheduler) {}

    // The reply lines of LIST, as of at most kMaxAge ago; empty without
    // tasks. Never changed once handed out.
    std::shared_ptr<const std::string> Reply();
    // The next Reply is made afresh (after a DELETE).
    void Invalidate();

  private:
    CScheduler& m_scheduler;
    std::mutex m_mutex;
    std::shared_ptr<const std::string> m_reply;
    std::chrono::steady_clock::time_point m_made;
};
