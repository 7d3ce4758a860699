#include "scheduler/actions/on_error.h"

#include "common/profile.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/tasks/task.h"

VESK_IMPLEMENT_SERIAL(COnError, CBaseAction, 1);

namespace {

constexpr int kDefaultEventTimeoutMs = 10000;
// How often the wait for a recovery task looks whether it ended.
constexpr int kRecoveryCheckMs = 50;

std::string Retries(int count) {
    return "On error retry " + std::to_string(count) + " time(s) then ";
}

}  // namespace

COnError::COnError(const COnError& other) : CBaseAction(other) {
    *this = other;
}

COnError& COnError::operator=(const COnError& other) {
    CBaseAction::operator=(other);
    m_nRetryFailAction = other.m_nRetryFailAction;
    m_nNumRetries = other.m_nNumRetries;
    m_bRetry = other.m_bRetry;
    m_nTaskId = other.m_nTaskId;
    return *this;
}

std::string COnError::GetDescription() const {
    switch (m_nRetryFailAction) {
        case kAbortTask:
            return m_bRetry ? Retries(m_nNumRetries) + "abort on fail" : "On error abort this task";
        case kContinue:
            return m_bRetry ? Retries(m_nNumRetries) + "continue" : "On error continue";
        case kRunTask:
            return (m_bRetry ? Retries(m_nNumRetries) + "run the task "
                             : std::string("On error run the task ")) +
                   RecoveryTaskDescription();
        default:
            return "No error action";
    }
}

std::string COnError::RecoveryTaskDescription() const {
    const CTask* task = GetTask();
    CScheduler* scheduler = task != nullptr ? task->GetScheduler() : nullptr;
    CTask* recovery = nullptr;
    if (scheduler == nullptr || !scheduler->GetTask(m_nTaskId, recovery)) return {};
    return recovery->GetDescription();
}

std::uint32_t COnError::GetLastResult() const {
    return m_dwResult == kNotRun && m_bRan ? kSuccess : m_dwResult;
}

std::string COnError::GetLastResultAsString() const {
    switch (m_dwResult) {
        case kSuccess:
            return "Success";
        case kRetryFailed:
            return "Retry failed";
        case kRetryPending:
            return "Retry pending";
        case kTaskAborted:
            return "Task aborted";
        case kRetrySuccess:
            return "Retry success";
        case kRanRecoveryTask:
            return "This task aborted. Ran recovery task";
        case kNotRun:
            return "None";
        default:
            return "Unknown error";
    }
}

void COnError::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(1);
    ar.Int(m_nRetryFailAction);
    ar.Int(m_nNumRetries);
    ar.Int(m_bRetry);
    ar.Int(m_nTaskId);
}

int COnError::RetriesAllowed() const {
    if (m_nNumRetries >= 0 && m_nNumRetries <= kMaxRetries) return m_nNumRetries;
    const int allowed = m_nNumRetries < 0 ? 0 : kMaxRetries;
    LogError("On error: " + std::to_string(m_nNumRetries) + " retries taken as " +
             std::to_string(allowed));
    return allowed;
}

void COnError::Run() {
    m_bRunning.Set(true);
    m_bRan = true;
    CTask* task = GetTask();
    if (task == nullptr) {
        LogError("On error: the action belongs to no task");
    } else if (task->GetLastActionResult() == 0) {
        if (m_dwResult == kRetryPending) m_dwResult = kRetrySuccess;
        task->SetRequestRetry(0);
        m_nRetriesDone = 0;
    } else {
        if (m_bRetry) {
            const int allowed = RetriesAllowed();
            if (m_nRetriesDone < allowed) {
                ++m_nRetriesDone;
                LogError("Retrying the failed action (" + std::to_string(m_nRetriesDone) + " of " +
                         std::to_string(allowed) + ")");
                task->SetRequestRetry(1);
                m_dwResult = kRetryPending;
            } else {
                LogError("The failed action did not succeed in " + std::to_string(allowed) +
                         " retries");
                task->SetRequestRetry(0);
                m_dwResult = kRetryFailed;
                m_nRetriesDone = 0;  // the next run retries afresh
            }
        }
        if (m_dwResult != kRetryPending) ApplyFailAction(*task);
    }
    m_bRunning.Set(false);
}

void COnError::ApplyFailAction(CTask& task) {
    switch (m_nRetryFailAction) {
        case kAbortTask:
            LogError("The task is aborted after an error");
            task.SetRequestAbort(1);
            m_dwResult = kTaskAborted;
            break;
        case kContinue:
            m_dwResult = kContinued;
            break;
        case kRunTask:
            task.SetRequestAbort(1);
            RunRecoveryTask(task);
            m_dwResult = kRanRecoveryTask;
            break;
        default:
            LogError("On error: no error action " + std::to_string(m_nRetryFailAction));
            break;
    }
}

// The recovery task runs on its own worker; this one waits for it as long
// as a run may take to start and complete, or until its own task is
// aborted or a stop is requested.
void COnError::RunRecoveryTask(CTask& task) {
    const std::string which = "The recovery task " + std::to_string(m_nTaskId);
    CScheduler* scheduler = task.GetScheduler();
    const CScheduler::StartOutcome outcome = scheduler != nullptr
                                                 ? scheduler->StartTask(m_nTaskId)
                                                 : CScheduler::StartOutcome::kNotFound;
    if (outcome == CScheduler::StartOutcome::kNotFound) {
        LogError(which + " is not in the schedule");
        return;
    }
    if (outcome == CScheduler::StartOutcome::kAlreadyRunning) {
        LogError(which + " is running already; it is not started again");
        return;
    }
    LogError(which + " runs after this task's error");
    const long long limit = static_cast<long long>(GetProfileInt("System", "RunningEventTimeout",
                                                                 kDefaultEventTimeoutMs)) +
                            CTask::CompleteTimeoutMs();
    for (long long waited = 0; scheduler->IsTaskRunning(m_nTaskId); waited += kRecoveryCheckMs) {
        if (waited >= limit) {
            LogError("Timed out waiting for " + which.substr(4));
            return;
        }
        if (!Pause(kRecoveryCheckMs)) return;
    }
}
