// The loop's side of the hot keys: a task's key starts the task as a run by
// hand does, whether or not its trigger is enabled; the schedule's own key
// calls the host's function.
#include "common/logging.h"
#include "loop/hot_key_dispatch.h"
#include "scheduler/tasks/scheduler.h"

namespace {

// Builds a throwaway CTask only to reuse its hot-key description for the schedule's own key, which
// belongs to no task.
std::string DescribeScheduleKey(std::uint16_t virtualKey, std::uint16_t modifiers) {
    CTask key;
    key.SetVirtualKeyCode(virtualKey);
    key.SetModifiers(modifiers);
    return key.DescribeHotKey();
}

}  // namespace

// Set under m_lock because DispatchHotKeys and PressScheduleKey read m_pfnHotKey under the same
// lock.
void CScheduler::SetHotKeyFunction(ControlFunction function) {
    Lock lock(m_lock);
    m_pfnHotKey = std::move(function);
}

// A key code of zero means the task has no hot key, and it adds no wish; RunPass calls this for
// each visited task, and DispatchHotKeys calls it when it gets no list.
void CScheduler::NoteTaskKey(int id, const CTask& task, std::vector<sched::HotKeyWish>& taskKeys) {
    if (task.GetVirtualKeyCode() != 0)
        taskKeys.push_back({id, task.GetVirtualKeyCode(), task.GetModifiers()});
}

void CScheduler::DispatchHotKeys(sched::HotKeyDispatch& keys,
                                 const std::vector<sched::HotKeyWish>* taskKeys) {
    // The schedule's key, when it has a function and a nonzero code, goes first; the task keys
    // come from RunPass's list or, after a partial or skipped pass, from a walk over m_Tasks under
    // the lock.
    std::vector<sched::HotKeyWish> wishes;
    {
        Lock lock(m_lock);
        if (m_pfnHotKey && m_wVirtualKeyCode != 0)
            wishes.push_back({sched::kScheduleKeyOwner, m_wVirtualKeyCode, m_wModifiers});
        if (taskKeys != nullptr)
            wishes.insert(wishes.end(), taskKeys->begin(), taskKeys->end());
        else
            for (const auto& [id, task] : m_Tasks) NoteTaskKey(id, *task, wishes);
    }
    // Outside the lock: the display may be slow to answer.
    const std::vector<sched::HotKeyRefusal> refusals = keys.Sync(wishes);
    // LogHotKeyRefusals takes the lock again itself, so it runs after the lock above is released.
    if (!refusals.empty()) LogHotKeyRefusals(refusals);
    // Presses are handled outside the lock: PressScheduleKey and PressTaskKey each take it as they
    // need.
    for (sched::HotKeyOwner owner : keys.TakePresses()) {
        if (owner == sched::kScheduleKeyOwner)
            PressScheduleKey();
        else
            PressTaskKey(static_cast<int>(owner));
    }
}

void CScheduler::LogHotKeyRefusals(const std::vector<sched::HotKeyRefusal>& refusals) {
    Lock lock(m_lock);
    for (const sched::HotKeyRefusal& refusal : refusals) {
        if (refusal.owner == sched::kScheduleKeyOwner) {
            ::LogError("Error registering hotkey " +
                       DescribeScheduleKey(m_wVirtualKeyCode, m_wModifiers) +
                       " of the schedule: " + refusal.reason);
            continue;
        }
        // A refusal for a task that went since the wishes were gathered is dropped without a
        // message.
        const auto found = m_Tasks.find(static_cast<int>(refusal.owner));
        if (found == m_Tasks.end()) continue;
        CTask& task = *found->second;
        task.LogError("Error registering hotkey " + task.DescribeHotKey() + ": " + refusal.reason);
    }
}

void CScheduler::PressScheduleKey() {
    ControlFunction function;
    {
        Lock lock(m_lock);
        // The function is copied under the lock and called after it is released.
        function = m_pfnHotKey;
    }
    if (function && !StopRequested()) function(*this);
}

void CScheduler::PressTaskKey(int id) {
    // A paused schedule drops the presses.
    if (!m_bRunning || StopRequested()) return;
    // StartTask reports kStarted, kNotFound or kAlreadyRunning; only the last is logged, so a
    // press for a task that went is ignored without a message.
    if (StartTask(id) != StartOutcome::kAlreadyRunning) return;
    Lock lock(m_lock);
    const auto found = m_Tasks.find(id);
    if (found != m_Tasks.end())
        found->second->LogError("Task " + found->second->GetDescription() +
                                " is still running; its hot key is ignored");
}
