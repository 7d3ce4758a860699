// The loop's side of the tasks' hot keys: a press starts the task as a run
// by hand does, whether or not its trigger is enabled.
#include "loop/hot_key_dispatch.h"
#include "scheduler/tasks/scheduler.h"

void CScheduler::DispatchHotKeys(sched::HotKeyDispatch& keys) {
    std::vector<sched::HotKeyWish> wishes;
    {
        Lock lock(m_lock);
        for (const auto& [id, task] : m_Tasks)
            if (task->GetVirtualKeyCode() != 0)
                wishes.push_back({id, task->GetVirtualKeyCode(), task->GetModifiers()});
    }
    // Outside the lock: the display may be slow to answer.
    const std::vector<sched::HotKeyRefusal> refusals = keys.Sync(wishes);
    if (!refusals.empty()) {
        Lock lock(m_lock);
        for (const sched::HotKeyRefusal& refusal : refusals) {
            const auto found = m_Tasks.find(refusal.id);
            if (found == m_Tasks.end()) continue;
            CTask& task = *found->second;
            task.LogError("Error registering hotkey " + task.DescribeHotKey() + ": " +
                          refusal.reason);
        }
    }
    for (int id : keys.TakePresses()) {
        // A paused schedule drops the presses.
        if (!m_bRunning || StopRequested()) continue;
        if (StartTask(id) == StartOutcome::kAlreadyRunning) {
            Lock lock(m_lock);
            const auto found = m_Tasks.find(id);
            if (found != m_Tasks.end())
                found->second->LogError("Task " + found->second->GetDescription() +
                                        " is still running; its hot key is ignored");
        }
    }
}
