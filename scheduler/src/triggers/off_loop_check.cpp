#include "scheduler/triggers/off_loop_check.h"

#include <mutex>
#include <thread>
#include <utility>

namespace sched {

struct OffLoopCheck::Shared {
    std::mutex lock;
    bool done = false;
    CheckAnswer answer;
};

OffLoopCheck& OffLoopCheck::operator=(const OffLoopCheck& other) {
    if (this != &other) Abandon();
    return *this;
}

void OffLoopCheck::Start(Work work) {
    auto shared = std::make_shared<Shared>();
    m_shared = shared;
    // Detached: the shared state outlives the trigger when it is abandoned,
    // and a trigger never waits for its check.
    std::thread([shared, work = std::move(work)] {
        const CheckAnswer answer = work();
        std::lock_guard<std::mutex> guard(shared->lock);
        shared->answer = answer;
        shared->done = true;
    }).detach();
}

bool OffLoopCheck::Take(CheckAnswer& answer) {
    if (!m_shared) return false;
    {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        if (!m_shared->done) return false;
        answer = m_shared->answer;
    }
    m_shared.reset();
    return true;
}

}  // namespace sched
