/*
 * Serves the task listing to remote clients as lines prefixed with 250: a header, one row per task
 * and a closing line. Reply builds it at most once per kMaxAge and shares it between callers under
 * the mutex; Invalidate makes the next Reply rebuild it.
 */
#include "scheduler/remote/task_list_cache.h"

#include "common/format_text.h"
#include "common/white_space.h"
#include "scheduler/tasks/scheduler.h"

namespace {

std::string MakeReply(const CScheduler& scheduler) {
    const auto tasks = scheduler.GetTaskDescriptions();
    // With no tasks the reply is empty, with no header and no closing line.
    if (tasks.empty()) return {};
    std::string reply =
        "250 ID   Description\r\n"
        "250 ==== ===========================================================\r\n";
    for (const auto& [id, description] : tasks)
        reply += FormatText("250 %4d %s\r\n", id, OnOneLine(description).c_str());
    reply += "250 Done\r\n";
    return reply;
}

}  // namespace

std::shared_ptr<const std::string> TaskListCache::Reply() {
    std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    if (!m_reply || now - m_made >= kMaxAge) {
        m_reply = std::make_shared<const std::string>(MakeReply(m_scheduler));
        m_made = now;
    }
    return m_reply;
}

void TaskListCache::Invalidate() {
    std::lock_guard lock(m_mutex);
    m_reply.reset();
}
