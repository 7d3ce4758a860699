// The scheduler's loop: one thread that visits every task once per pass and
// starts the triggered ones. A pass takes only as long as the trigger checks
// (runs happen on the tasks' workers), and passes start every
// kPassIntervalMs, so a large schedule keeps every task's check close to its
// time; a change in a watched directory starts the next pass at once. The
// loop waits on nothing but its stop event, those changes and a task that
// asks to hold it (Suspend).
#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <optional>

#include "common/logging.h"
#include "loop/hot_key_dispatch.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/triggers/directory_watch.h"

namespace {

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// ---------------------------------------------------------------- control

int CScheduler::Run(int /*beep*/) {
    if (m_bRunning) return 0;
    // Sound goes nowhere: the daemon has no sound device to use.
    StartThread();
    m_bRunning = 1;
    return 1;
}

int CScheduler::Stop(int /*beep*/) {
    m_bRunning = 0;
    return 1;
}

int CScheduler::Pause(int beep) {
    return Stop(beep);
}

void CScheduler::Continue() {
    m_bRunning = 1;
}

void CScheduler::Close() {
    Stop(0);
}

bool CScheduler::StartThread() {
    Lock lock(m_lock);
    if (m_thread.joinable()) return false;
    m_stopEvent.Reset();
    m_bStopLoop = false;
    m_thread = std::thread([this] { Go(); });
    return true;
}

void CScheduler::StopThread() {
    std::thread thread;
    {
        Lock lock(m_lock);
        if (!m_thread.joinable()) return;
        thread = std::move(m_thread);
    }
    m_bStopLoop = true;
    m_stopEvent.Set();
    thread.join();
    {
        // A trigger's check program does not outlive the loop that started it.
        Lock lock(m_lock);
        for (const auto& [id, task] : m_Tasks) task->CancelTriggerCheck();
    }
    SavePendingRuns();
}

int CScheduler::SavePendingRuns() {
    if (!m_bSaveWanted.load()) return 1;
    return SaveRuns() ? 1 : 0;
}

// Under the lock, as the loop's own starts are: a task never gets two workers.
CScheduler::StartOutcome CScheduler::StartTask(int id) {
    Lock lock(m_lock);
    const auto found = m_Tasks.find(id);
    if (found == m_Tasks.end()) return StartOutcome::kNotFound;
    CTask& task = *found->second;
    if (task.IsRunning()) return StartOutcome::kAlreadyRunning;
    if (m_pfnPreLaunch) m_pfnPreLaunch(m_hUserWnd, &task);
    task.Run();
    if (m_pfnPostLaunch) m_pfnPostLaunch(m_hUserWnd, &task);
    m_bSaveWanted = true;
    return StartOutcome::kStarted;
}

bool CScheduler::IsTaskRunning(int id) const {
    Lock lock(m_lock);
    const auto found = m_Tasks.find(id);
    return found != m_Tasks.end() && found->second->IsRunning();
}

void CScheduler::NoteTaskRunEnded(CTask& task) {
    m_bSaveWanted = true;
    {
        std::lock_guard<std::mutex> guard(m_endedMutex);
        m_endedRuns.push_back(task.GetID());
    }
    TaskFunction report;
    {
        std::lock_guard<std::mutex> guard(m_callbackMutex);
        report = m_pfnRunEnd;
    }
    if (report) report(m_hUserWnd, &task);
}

bool CScheduler::WaitForRunningTasks(int milliseconds) {
    const std::int64_t deadline = SteadyMs() + milliseconds;
    for (;;) {
        bool anyRunning = false;
        {
            Lock lock(m_lock);
            for (const auto& [id, task] : m_Tasks) anyRunning = anyRunning || task->IsRunning();
            for (const auto& task : m_Retired) anyRunning = anyRunning || task->IsRunning();
        }
        if (!anyRunning) return true;
        const std::int64_t left = deadline - SteadyMs();
        if (left <= 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(left < 20 ? left : 20));
    }
}

void CScheduler::AbortRunningTasks() {
    std::vector<CTask*> running;
    {
        Lock lock(m_lock);
        for (const auto& [id, task] : m_Tasks)
            if (task->IsRunning()) running.push_back(task.get());
        for (const auto& task : m_Retired)
            if (task->IsRunning()) running.push_back(task.get());
        for (CTask* task : running) task->SetAbort(1);
    }
    // The workers end outside the lock: their last step reports to us.
    for (CTask* task : running) task->WaitForWorker(-1);
}

bool CScheduler::WaitForPasses(std::uint64_t count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_passMutex);
    const std::uint64_t target = m_nPasses.load() + count;
    return m_passDone.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return m_nPasses.load() >= target; });
}

// ---------------------------------------------------------------- host interface

void CScheduler::SetWindowHandle(HWND window) {
    Lock lock(m_lock);
    m_hUserWnd = window;
    for (const auto& [id, task] : m_Tasks) task->SetWindowHandle(window);
}

void CScheduler::SetPreLaunchFunction(TaskFunction function) {
    Lock lock(m_lock);
    m_pfnPreLaunch = std::move(function);
}

void CScheduler::SetPostLaunchFunction(TaskFunction function) {
    Lock lock(m_lock);
    m_pfnPostLaunch = std::move(function);
}

void CScheduler::SetTaskChangeFunction(TaskFunction function) {
    Lock lock(m_lock);
    m_pfnTaskChange = std::move(function);
}

void CScheduler::SetRunEndFunction(TaskFunction function) {
    std::lock_guard<std::mutex> guard(m_callbackMutex);
    m_pfnRunEnd = std::move(function);
}

void CScheduler::SetSaveFailureFunction(TextFunction function) {
    std::lock_guard<std::mutex> guard(m_callbackMutex);
    m_pfnSaveFailure = std::move(function);
}

// ---------------------------------------------------------------- tasks that go

void CScheduler::RemoveTask(TaskMap::iterator entry) {
    std::unique_ptr<CTask> task = std::move(entry->second);
    m_Tasks.erase(entry);
    // A running task's lock is its worker's: it goes as a whole once the
    // worker has ended.
    if (task->IsRunning())
        m_Retired.push_back(std::move(task));
    else
        task->SetTrigger(nullptr);
}

void CScheduler::FreeEndedTasks() {
    std::erase_if(m_Retired, [](const std::unique_ptr<CTask>& task) {
        return !task->IsRunning() && task->WaitForWorker(0);
    });
}

void CScheduler::JoinEndedWorkers() {
    std::vector<int> ended;
    {
        std::lock_guard<std::mutex> guard(m_endedMutex);
        ended.swap(m_endedRuns);
    }
    std::vector<int> finishing;
    {
        Lock lock(m_lock);
        for (int id : ended) {
            // A task that went is freed with its worker (FreeEndedTasks);
            // one that runs again joined the last worker when it started.
            const auto found = m_Tasks.find(id);
            if (found == m_Tasks.end() || found->second->IsRunning()) continue;
            // Between its report and its end: joined on the next pass.
            if (!found->second->WaitForWorker(0)) finishing.push_back(id);
        }
    }
    if (finishing.empty()) return;
    std::lock_guard<std::mutex> guard(m_endedMutex);
    m_endedRuns.insert(m_endedRuns.end(), finishing.begin(), finishing.end());
}

std::unique_ptr<CScheduler> CScheduler::StoredSnapshot() const {
    auto snapshot = std::make_unique<CScheduler>();
    snapshot->CopySettings(*this);
    for (const auto& [id, task] : m_Tasks) snapshot->m_Tasks[id] = task->CloneForSave();
    return snapshot;
}

void CScheduler::SaveIfDue() {
    if (!m_bSaveWanted.load()) return;
    const std::int64_t now = SteadyMs();
    if (now - m_nLastSaveMs < kSaveIntervalMs) return;
    m_nLastSaveMs = now;
    SaveRuns();
}

// ---------------------------------------------------------------- the loop

int CScheduler::PassIntervalMs() const {
    const long long tasks = GetTaskCount();
    const long long stretched = tasks * kPassIntervalMs / kTasksPerBasePass;
    return static_cast<int>(
        std::clamp<long long>(stretched, kPassIntervalMs, kLongestPassIntervalMs));
}

void CScheduler::Go() {
    m_bStartup = 1;
    if (m_stopEvent.Wait(kPassIntervalMs)) return;
    // The keys are given back when the loop ends.
    sched::HotKeyDispatch hotKeys;
    std::vector<sched::HotKeyWish> taskKeys;
    for (;;) {
        const std::int64_t passStart = SteadyMs();
        // A full pass notes the tasks' keys, sparing a second walk over a
        // large schedule.
        const bool noted = m_bRunning && RunPass(taskKeys);
        DispatchHotKeys(hotKeys, noted ? &taskKeys : nullptr);
        {
            Lock lock(m_lock);
            FreeEndedTasks();
        }
        JoinEndedWorkers();
        SaveIfDue();
        {
            std::lock_guard<std::mutex> guard(m_passMutex);
            ++m_nPasses;
        }
        m_passDone.notify_all();
        if (WaitForNextPass(passStart)) return;
    }
}

// Until the next pass is due, or sooner when a watched directory changed
// (though never sooner than kEarliestPassGapMs after the last one began, so
// that a directory written to without pause does not keep the loop busy).
// True when the loop is to end.
bool CScheduler::WaitForNextPass(std::int64_t passStart) {
    const std::int64_t due = passStart + PassIntervalMs();
    std::array<pollfd, 2> waits{
        {{m_stopEvent.Fd(), POLLIN, 0}, {sched::DirectoryWatch::EventDescriptor(), POLLIN, 0}}};
    for (;;) {
        const std::int64_t left = due - SteadyMs();
        if (left <= 0) return m_stopEvent.IsSet();
        const int ready = poll(waits.data(), waits.size(), static_cast<int>(left));
        if (ready < 0 && errno != EINTR) return m_stopEvent.Wait(static_cast<int>(left));
        if (m_stopEvent.IsSet()) return true;
        if ((waits[1].revents & POLLIN) != 0) break;
    }
    sched::DirectoryWatch::TakeEvents();
    const std::int64_t gap = passStart + kEarliestPassGapMs - SteadyMs();
    return m_stopEvent.Wait(gap > 0 ? static_cast<int>(gap) : 0);
}

bool CScheduler::RunPass(std::vector<sched::HotKeyWish>& taskKeys) {
    // The directory triggers look at what this read brought.
    sched::DirectoryWatch::TakeEvents();
    taskKeys.clear();
    std::optional<int> lastId;
    bool visited = false;
    for (;;) {
        if (!m_bRunning || StopRequested()) return false;
        CTask* holder = nullptr;
        bool passDone = false;
        {
            // Quiet tasks are checked in batches under one hold of the lock;
            // a batch ends where a task fired, went or holds the loop, as a
            // callback may have changed the map.
            Lock lock(m_lock);
            auto entry = lastId ? m_Tasks.upper_bound(*lastId) : m_Tasks.begin();
            for (int n = 0; n < kTasksPerLock; ++n) {
                if (entry == m_Tasks.end()) {
                    passDone = true;
                    break;
                }
                lastId = entry->first;
                visited = true;
                const auto next = std::next(entry);
                bool quiet = true;
                holder = VisitTask(entry->first, *entry->second, quiet);
                // A task that fired or went may have changed the map.
                if (quiet)
                    NoteTaskKey(entry->first, *entry->second, taskKeys);
                else if (const auto now = m_Tasks.find(*lastId); now != m_Tasks.end())
                    NoteTaskKey(now->first, *now->second, taskKeys);
                if (holder != nullptr || !quiet) break;
                entry = next;
            }
        }
        if (holder != nullptr) HoldWhileSuspended(*holder);
        if (passDone) break;
    }
    // The first full pass over a schedule with tasks ends the start-up.
    if (visited) m_bStartup = 0;
    return true;
}

CTask* CScheduler::VisitTask(int id, CTask& task, bool& quiet) {
    if (task.IsRunning()) {
        task.CheckRunTimeouts();
    } else if (task.IsDeleteDue()) {
        quiet = false;
        RemoveTask(m_Tasks.find(id));
        m_bSaveWanted = true;
        return nullptr;
    }
    if (m_bRunning && task.IsEnabled() && task.IsTriggered()) {
        quiet = false;
        if (task.IsRunning()) {
            // One worker per task: a run that comes due while the last one
            // goes on is left out rather than queued behind the task's lock.
            task.LogError("Task " + task.GetDescription() +
                          " is still running; this run is skipped");
            return task.IsSuspend() ? &task : nullptr;
        }
        if (m_pfnPreLaunch) m_pfnPreLaunch(m_hUserWnd, &task);
        task.Run();
        if (m_pfnPostLaunch) m_pfnPostLaunch(m_hUserWnd, &task);
        m_bSaveWanted = true;
    }
    if (m_bRunning && task.HasChanged() && m_pfnTaskChange) {
        quiet = false;
        m_pfnTaskChange(m_hUserWnd, &task);
    }
    return task.IsRunning() && task.IsSuspend() ? &task : nullptr;
}

// The task stays in memory while the loop holds on it: a deleted running
// task is kept aside until its worker ends, and only this thread frees it.
void CScheduler::HoldWhileSuspended(CTask& task) {
    m_bSuspended = 1;
    while (m_bRunning && !StopRequested() && !task.WaitForWorker(kPassIntervalMs))
        task.CheckRunTimeouts();
    m_bSuspended = 0;
}
