/*
 * Keeps a list of worker std::threads, each with an id from a running counter and a shared done
 * flag that its lambda sets after the routine returns. CloseInactiveHandles joins and drops the
 * workers whose flag is set. IsRunning prunes that way before checking the list. TerminateAll
 * polls until the list empties or its deadline passes, then detaches whatever remains. Each of
 * these holds m_mutex while it touches the list.
 */
#include "common/thread_handles.h"

#include <chrono>
#include <string>

#include "common/logging.h"

CThreadHandles::~CThreadHandles() {
    // With a zero wait, finished workers are joined once and the rest are detached at once.
    TerminateAll(0);
}

bool CThreadHandles::CreateThread(ThreadRoutine routine, void* argument, unsigned long* threadId) {
    if (routine == nullptr) return false;
    std::lock_guard lock(m_mutex);
    auto done = std::make_shared<std::atomic<bool>>(false);
    const unsigned long id = m_nNextId++;
    m_workers.push_back({std::thread([routine, argument, done] {
                             routine(argument);
                             *done = true;
                         }),
                         done, id});
    if (threadId != nullptr) *threadId = id;
    return true;
}

void CThreadHandles::CloseInactiveHandles() {
    std::lock_guard lock(m_mutex);
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (!*it->done) {
            ++it;
            continue;
        }
        it->thread.join();
        it = m_workers.erase(it);
    }
}

bool CThreadHandles::IsRunning() {
    CloseInactiveHandles();
    std::lock_guard lock(m_mutex);
    return !m_workers.empty();
}

std::size_t CThreadHandles::TerminateAll(unsigned long milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (IsRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard lock(m_mutex);
    const std::size_t left = m_workers.size();
    // A joinable std::thread destroyed by clear() would end the process, so each one is detached
    // first.
    for (auto& worker : m_workers) worker.thread.detach();
    m_workers.clear();
    if (left > 0)
        LogError(std::to_string(left) +
                 " worker thread(s) did not end in time and were left to finish");
    return left;
}
