#pragma once
// CBaseAction: one step of a task. This layer holds the stored base state and
// the contract every action keeps; the work of each kind is its own class.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "scheduler/archive/archive.h"

class CTask;

// The running flag of an action that has one: read from other threads, and
// a copy of an action has not run.
class CRunningFlag {
  public:
    CRunningFlag() = default;
    CRunningFlag(const CRunningFlag&) {}
    CRunningFlag& operator=(const CRunningFlag&) { return *this; }
    void Set(bool running) { m_value = running; }
    bool IsSet() const { return m_value.load(); }

  private:
    std::atomic<bool> m_value{false};
};

class CBaseAction : public CObject {
    VESK_DECLARE_SERIAL(CBaseAction)
  public:
    // Result of an action that has not run since it was created or loaded.
    static constexpr std::uint32_t kNotRun = 99999;

    CBaseAction() = default;
    CBaseAction(const CBaseAction& other);
    CBaseAction& operator=(const CBaseAction& other);
    ~CBaseAction() override = default;

    virtual std::string GetTypeAsString() const { return "Base Action"; }
    virtual std::string GetDescription() const { return "This is a description of the task"; }
    virtual int HasProperties() const { return 0; }
    virtual std::unique_ptr<CBaseAction> Clone() const = 0;
    virtual void Run() {}
    virtual int IsRunning() const { return 0; }
    virtual int IsSuspend() const { return m_bSuspend; }
    virtual int IsSuspended() { return 0; }
    virtual int IsAbort() const { return m_bAbort; }
    virtual void SetSuspend(int value) { m_bSuspend = value; }
    virtual void SetAbort(int value) { m_bAbort = value; }
    virtual std::uint32_t GetLastResult() const { return 0; }
    virtual std::string GetLastResultAsString() const { return "None"; }
    // Ends what an aborted run left going (a started program); called on the
    // worker thread.
    virtual void Cancel() {}
    virtual void LogError(const std::string& text) const;

    void Serialize(CArchive& ar) override;

    void SetTask(CTask* task) { m_pTask = task; }
    CTask* GetTask() const { return m_pTask; }
    // Asks the owning task (if any) to abort after this action.
    void RequestTaskAbort() const;
    // Waits `milliseconds`; ends early on an abort of the action or a stop
    // request (SIGINT/SIGTERM). True when the whole time passed.
    bool Pause(long long milliseconds) const;
    // Whether the action should end now: aborted, or a stop was requested.
    bool ShouldEnd() const;

    // The task's translation strings, then the global ones.
    std::string TranslateString(const std::string& text, bool escapeQuotes) const;

  protected:
    // Kept for derived use and stored.
    std::string m_strBase;

  private:
    int m_bSuspend = 0;
    std::atomic<int> m_bAbort{0};
    CTask* m_pTask = nullptr;
};
