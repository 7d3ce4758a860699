#pragma once
// COnError: placed after the action it guards. When that action failed it
// aborts the task, lets it go on, has the action retried (the task steps
// back to it), or aborts the task and runs a recovery task. A recovery task
// that is already running (the task itself, or one of a cycle of tasks that
// recover each other) is not started again, so recovery never loops.
#include "scheduler/actions/base_action.h"

class COnError : public CBaseAction {
    VESK_DECLARE_SERIAL(COnError)
  public:
    enum FailAction : int { kAbortTask = 0, kContinue = 1, kRunTask = 2 };
    enum Result : std::uint32_t {
        kSuccess = 0,
        kRetryFailed = 1,
        kRetryPending = 2,
        kTaskAborted = 3,
        kRetrySuccess = 4,
        kContinued = 5,
        kRanRecoveryTask = 6,
    };
    // More retries than this are taken as this many (a schedule may hold
    // any number).
    static constexpr int kMaxRetries = 1000;

    COnError() = default;
    COnError(const COnError& other);
    COnError& operator=(const COnError& other);

    std::string GetTypeAsString() const override { return "On error"; }
    std::string GetDescription() const override;
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<COnError>(*this);
    }
    // The raw result; one that found no error to act on counts as success.
    std::uint32_t GetLastResult() const override;
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;
    int IsRunning() const override { return m_bRunning.IsSet() ? 1 : 0; }

    int GetRetryFailAction() const { return m_nRetryFailAction; }
    void SetRetryFailAction(int value) { m_nRetryFailAction = value; }
    int GetNumRetries() const { return m_nNumRetries; }
    void SetNumRetries(int value) { m_nNumRetries = value; }
    int IsRetry() const { return m_bRetry; }
    void SetRetry(int value) { m_bRetry = value; }
    int GetTaskId() const { return m_nTaskId; }
    void SetTaskId(int value) { m_nTaskId = value; }
    std::uint32_t GetRawResult() const { return m_dwResult; }

  private:
    // NumRetries within 0..kMaxRetries; a value outside is logged.
    int RetriesAllowed() const;
    void ApplyFailAction(CTask& task);
    void RunRecoveryTask(CTask& task);
    std::string RecoveryTaskDescription() const;

    int m_nRetryFailAction = kAbortTask;
    int m_nNumRetries = 1;
    int m_bRetry = 0;
    int m_nTaskId = 0;
    int m_nRetriesDone = 0;
    bool m_bRan = false;
    std::uint32_t m_dwResult = kNotRun;
    CRunningFlag m_bRunning;
};
