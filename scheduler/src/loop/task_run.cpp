// Running a task: CTask::Run on the scheduler's thread starts a worker and
// returns at once; the worker runs the actions in order under the task's
// lock. Nothing here waits for a run on the scheduler's thread: the start and
// completion time-outs are noted when the loop next visits the task.
#include "common/logging.h"
#include "common/profile.h"
#include "loop/task_worker.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/tasks/task.h"
#include "scheduler/triggers/clock.h"

namespace {

// How often WaitWhileSuspended asks a suspending action whether it still holds, waiting on the
// abort event in between.
constexpr int kSuspendCheckMs = 100;
// Used for both the start and the completion time-out when the profile sets neither.
constexpr int kDefaultEventTimeoutMs = 10000;

// The message with its "%s" replaced by the text.
std::string Formatted(std::string message, const std::string& text) {
    // Only the first "%s" is replaced: Formatted("Task %s ended", "A") gives "Task A ended"; a
    // message without "%s" comes back unchanged.
    const std::size_t at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, text);
    return message;
}

}  // namespace

// ---------------------------------------------------------------- the worker thread

CTaskWorker::~CTaskWorker() {
    // Waits without limit, so the thread is joined before the std::thread member is destroyed
    // while still joinable.
    WaitEnded(-1);
}

void CTaskWorker::Start(CTask& task, std::unique_ptr<CTask> storedCopy, int runningTimeoutMs,
                        int completeTimeoutMs) {
    // The flags and the start time are reset before the thread exists, so CheckTimeouts never
    // measures a new run from the last one's start.
    m_pStoredCopy = std::move(storedCopy);
    m_abortEvent.Reset();
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bStarted = false;
        m_bEnded = false;
        m_bStartLogged = false;
        m_bCompleteLogged = false;
        m_start = Clock::now();
        m_nRunningTimeoutMs = runningTimeoutMs;
        m_nCompleteTimeoutMs = completeTimeoutMs;
    }
    // The task is captured by reference and must outlive the thread; a deleted running task is
    // kept in the scheduler's retired list until its worker ends.
    m_thread = std::thread([&task] { task.RunWorker(); });
}

void CTaskWorker::MarkStarted() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bStarted = true;
}

// m_bEnded is set under the mutex before the notify, so a waiter's predicate sees it;
// m_bCompletedRun stays true after the first run and feeds IsDeleteDue.
void CTaskWorker::MarkEnded() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bEnded = true;
    }
    m_bCompletedRun = true;
    m_ended.notify_all();
}

bool CTaskWorker::HasEnded() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_bEnded;
}

bool CTaskWorker::WaitEnded(int milliseconds) {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto ended = [this] { return m_bEnded; };
        if (milliseconds < 0)
            m_ended.wait(lock, ended);
        else if (!m_ended.wait_for(lock, std::chrono::milliseconds(milliseconds), ended))
            return false;
    }
    // m_joinMutex keeps two waiters from joining the same thread, and a call on the worker's own
    // thread skips the join, as a thread cannot join itself.
    std::lock_guard<std::mutex> guard(m_joinMutex);
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
    return true;
}

// Each time-out is logged at most once per run: with 10000 ms, a worker not started after 10001 ms
// logs once; once started, the same m_start is measured against the completion time-out.
void CTaskWorker::CheckTimeouts(const CTask& task) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_bEnded) return;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
    if (!m_bStarted && !m_bStartLogged && elapsed > m_nRunningTimeoutMs) {
        m_bStartLogged = true;
        ::LogError(
            Formatted("Timed out waiting for task %s to start running", task.GetDescription()));
    } else if (m_bStarted && !m_bCompleteLogged && elapsed > m_nCompleteTimeoutMs) {
        m_bCompleteLogged = true;
        ::LogError(Formatted("Timed out waiting for task %s to complete", task.GetDescription()));
    }
}

// ---------------------------------------------------------------- CTask

void CTask::Run() {
    if (!m_pWorker) m_pWorker = std::make_unique<CTaskWorker>();
    if (m_bRunning) return;  // one worker per task
    // A worker that cleared Running is in its last steps.
    m_pWorker->WaitEnded(-1);
    SetRunning(1);
    SetAbort(0);
    if (m_bLog) LogToFile(GetLogFile(), m_strDescription, true);
    if (m_bAlarm)
        LogError(Formatted("Alarm for task %s: no sound device is available to this program",
                           m_strDescription));
    SetLastRuntime(sched::Now());
    const int runningTimeout =
        GetProfileInt("System", "RunningEventTimeout", kDefaultEventTimeoutMs);
    // Clone() is the copy CloneForSave falls back on while the worker holds the task's lock.
    m_pWorker->Start(*this, Clone(), runningTimeout, CompleteTimeoutMs());
}

int CTask::CompleteTimeoutMs() {
    return GetProfileInt("System", "CompleteEventTimeout", kDefaultEventTimeoutMs);
}

void CTask::CancelTriggerCheck() {
    if (m_pTrigger) m_pTrigger->CancelCheck();
}

// m_bRunning is cleared while the lock is still held, and the run is reported and marked ended
// only after its release, so JoinEndedWorkers can see a reported run whose thread has not yet
// ended and retries on the next pass.
void CTask::RunWorker() {
    {
        Lock lock(m_lock);
        m_pWorker->MarkStarted();
        bool runActions = true;
        if (m_bPrompt) {
            // No one can answer a question on the scheduler's thread: the
            // prompt counts as answered Cancel.
            ::LogError(Formatted("Run %s? (Scheduler): no one can answer; the task does not run",
                                 m_strDescription));
            runActions = false;
        }
        bool ownDesktop = false;
        if (runActions) {
            // The desktop is restored only when this run's Start succeeded; on failure the actions
            // run on the current display.
            ownDesktop = m_bCreateDesktop && CreateNewDesktop();
            m_bRequestRetry = 0;
            RunActionList();
        }
        // A run-once disable happens even when the prompt stopped the actions.
        if (m_bDisable) SetEnabled(0);
        if (ownDesktop) RestoreDesktop();
        m_bRunning = 0;
    }
    if (m_pScheduler != nullptr) m_pScheduler->NoteTaskRunEnded(*this);
    m_pWorker->MarkEnded();
}

int CTask::CreateNewDesktop() {
    std::string reason;
    if (m_pWorker->m_desktop.Start(reason)) return 1;
    ::LogError("CreateNewDesktop:3 : " + reason);
    return 0;
}

int CTask::RestoreDesktop() {
    std::string reason;
    if (m_pWorker->m_desktop.Stop(reason)) return 1;
    ::LogError("RestoreDesktop:1 : " + reason);
    return 0;
}

void CTask::RunActionList() {
    std::size_t i = 0;
    while (!m_bAbort && i < m_aActions.size()) {
        CBaseAction& action = *m_aActions[i];
        action.Run();
        // The on-error action asked for its guarded action again: step back
        // to it; the on-error action then runs again after it. A request with
        // nothing before it is dropped, so that it cannot turn a later action
        // back.
        if (m_bRequestRetry.exchange(0) && i > 0) {
            --i;
            continue;
        }
        // The result is recorded only for an action that was not stepped back from.
        m_dwLastActionResult = action.GetLastResult();
        if (action.IsSuspend()) WaitWhileSuspended(action);
        if (m_bRequestAbort) {
            SetAbort(1);
            break;
        }
        ++i;
    }
}

void CTask::WaitWhileSuspended(CBaseAction& action) {
    using Clock = std::chrono::steady_clock;
    while (!m_bAbort) {
        // The time IsSuspended took is subtracted: a 30 ms check leaves a 70 ms wait, a 100 ms one
        // none; the abort event ends the wait at once.
        const auto checked = Clock::now();
        if (!action.IsSuspended()) break;
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - checked).count();
        if (spent < kSuspendCheckMs)
            m_pWorker->m_abortEvent.Wait(static_cast<int>(kSuspendCheckMs - spent));
    }
    // On abort the action is cancelled before its result is read.
    if (m_bAbort) action.Cancel();
    m_dwLastActionResult = action.GetLastResult();
}

// Taken without the lock, so that a running task can be stopped.
void CTask::SetAbort(int value) {
    m_bAbort = value;
    for (const auto& action : m_aActions) action->SetAbort(value);
    if (value) {
        if (m_pWorker) m_pWorker->m_abortEvent.Set();
        if (m_bRunning) m_strStatus = "Aborted";
    }
    // Both setting and clearing consume any pending abort request, so RunActionList's request
    // takes effect once.
    m_bRequestAbort = 0;
}

int CTask::Terminate(unsigned long milliseconds) {
    // Always returns 1; the log tells whether the worker ended within the given time.
    if (!m_bRunning || !m_pWorker) return 1;
    SetAbort(1);
    if (WaitForWorker(static_cast<int>(milliseconds)))
        ::LogError(Formatted("Task %s was terminated by user", m_strDescription));
    else
        LogError(Formatted("Task %s did not end after it was aborted", m_strDescription));
    return 1;
}

bool CTask::WaitForAbort(int milliseconds) const {
    if (m_pWorker) return m_pWorker->m_abortEvent.Wait(milliseconds) || m_bAbort;
    // Without a worker there is no event to wake on, so the whole time is slept.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return m_bAbort != 0;
}

bool CTask::WaitForWorker(int milliseconds) {
    // A task that never ran has no worker and counts as ended.
    return !m_pWorker || m_pWorker->WaitEnded(milliseconds);
}

void CTask::CheckRunTimeouts() {
    if (m_pWorker) m_pWorker->CheckTimeouts(*this);
}

bool CTask::IsDeleteDue() const {
    // A task marked for deletion is removed only after at least one completed run and while none
    // is running.
    return m_bDelete && !m_bRunning && m_pWorker && m_pWorker->HasCompletedRun();
}

std::unique_ptr<CTask> CTask::CloneForSave() const {
    // If the worker holds the lock, the copy taken at the run's start is cloned instead of
    // waiting; only without that copy does this block.
    std::unique_lock<std::recursive_mutex> lock(m_lock, std::try_to_lock);
    if (!lock.owns_lock() && m_pWorker && m_pWorker->m_pStoredCopy)
        return m_pWorker->m_pStoredCopy->Clone();
    if (!lock.owns_lock()) lock.lock();
    return Clone();
}
