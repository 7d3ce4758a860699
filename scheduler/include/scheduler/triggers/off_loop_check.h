#pragma once
// A slow trigger check (a mail server, systemd, a program) run on its own
// thread, so that the scheduler's loop only starts it and later collects
// the answer without waiting.
#include <functional>
#include <memory>
#include <string>

namespace sched {

struct CheckAnswer {
    long long value = 0;
    // Set when the question could not be answered; `value` is then 0.
    bool failed = false;
};

class OffLoopCheck {
  public:
    using Work = std::function<CheckAnswer()>;

    OffLoopCheck() = default;
    // Copies run nothing: a copy starts its own checks.
    OffLoopCheck(const OffLoopCheck&) {}
    OffLoopCheck& operator=(const OffLoopCheck& other);
    ~OffLoopCheck() { Abandon(); }

    bool IsRunning() const { return m_shared != nullptr; }
    // Runs `work` on a new thread; a check still running is abandoned.
    void Start(Work work);
    // True, with the answer, once the running check has ended.
    bool Take(CheckAnswer& answer);
    // Forgets the running check: it ends on its own time-out (or a stop
    // request) and its answer is dropped.
    void Abandon() { m_shared.reset(); }

  private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace sched
