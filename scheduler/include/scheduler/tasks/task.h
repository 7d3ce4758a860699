#pragma once
// CTask: a description, one trigger, an ordered list of actions, run options
// and translation strings. A task owns clones of the trigger and actions it
// is given.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window_handle.h"
#include "scheduler/actions/base_action.h"
#include "scheduler/archive/archive.h"
#include "scheduler/triggers/base_trigger.h"

class CScheduler;
class CTaskWorker;

class CTask : public CObject {
    VESK_DECLARE_SERIAL(CTask)
  public:
    // Hot-key modifier bits.
    static constexpr std::uint16_t kModShift = 1, kModControl = 2, kModAlt = 4, kModExtended = 8;

    CTask();
    CTask(const CTask& other);
    CTask& operator=(const CTask& other);
    ~CTask() override;

    virtual std::unique_ptr<CTask> Clone() const { return std::make_unique<CTask>(*this); }
    void Serialize(CArchive& ar) override;
    bool operator<(const CTask& other) const { return m_strDescription < other.m_strDescription; }

    // --- trigger and actions
    // Deletes the current trigger and keeps a clone of `trigger` (null removes it).
    virtual void SetTrigger(const CBaseTrigger* trigger);
    CBaseTrigger* GetTrigger() const { return m_pTrigger.get(); }
    bool GetTrigger(CBaseTrigger*& trigger) const;
    bool IsTriggered();
    void AddAction(const CBaseAction& action);
    // An index at or beyond the count is ignored.
    void DeleteAction(std::size_t index);
    const std::vector<std::unique_ptr<CBaseAction>>& GetActions() const { return m_aActions; }
    bool IsActionRunning() const;

    // --- translation strings
    void SetTranslationString(const std::string& key, const std::string& value);
    int DeleteTranslationString(const std::string& key);
    void DeleteAllTranslationStrings();
    const TranslationMap& GetTranslationStrings() const { return m_TranslationStrings; }
    // The scheduler's map, or the task's own when it has no scheduler.
    const TranslationMap& GetGlobalTranslationStrings() const;

    // --- texts
    std::string GetFrequencyAsString() const;
    std::string GetNextRunTimeAsString() const;
    std::string GetLastScheduledTimeAsString() const;
    std::string GetLastRunTimeAsString() const;
    std::string GetStatusAsString();
    std::string GetLastResultAsString() const;
    // Why the last run failed: "Aborted", or the first failing action and
    // its result text ("action 2 (DOS Command): Error : Exit code: 3");
    // empty when it succeeded.
    std::string GetFailureText() const;
    std::string DescribeHotKey() const;

    // --- running (loop/task_run.cpp)
    // Prepares a run (log line, last run time) and starts the worker thread
    // that runs the actions under the task's lock; returns at once. A task
    // whose worker still runs is not started twice.
    virtual void Run();
    // Asks a running worker to end (SetAbort(1)) and waits up to
    // `milliseconds` for it; the worker ends the programs it waits on. 1.
    int Terminate(unsigned long milliseconds);
    // Waits up to `milliseconds` (-1: no limit) for the worker to end; true
    // when no worker runs.
    bool WaitForWorker(int milliseconds);
    // Waits up to `milliseconds` for the running task to be aborted; true
    // when it was. Without a run it only sleeps.
    bool WaitForAbort(int milliseconds) const;
    // Logs, once per run, a worker that has not started or not completed
    // within the "RunningEventTimeout" or "CompleteEventTimeout" setting.
    void CheckRunTimeouts();
    // The "CompleteEventTimeout" setting: how long a run (or a trigger's
    // check) may take before it is reported (or the check killed).
    static int CompleteTimeoutMs();
    // Ends a check of the trigger that goes on in the background.
    void CancelTriggerCheck();
    // True when the task asks to be deleted after a run, and a run has ended.
    bool IsDeleteDue() const;
    // A copy for saving: the task as it stands, or while its worker holds
    // the lock, as it was when the run started.
    std::unique_ptr<CTask> CloneForSave() const;

    // Writes "Task ID: %3d Error: %s" to the common error log.
    void LogError(const std::string& text) const;
    // Returns the changed flag (the task's or its trigger's) and clears it.
    bool HasChanged();

    // --- fields
    CScheduler* GetScheduler() const { return m_pScheduler; }
    void SetScheduler(CScheduler* scheduler);
    std::uint32_t GetLastActionResult() const { return m_dwLastActionResult; }
    void SetLastActionResult(std::uint32_t value);
    const std::string& GetComment() const { return m_strComment; }
    void SetComment(const std::string& text);
    const std::string& GetWaveFile() const { return m_strWaveFile; }
    void SetWaveFile(const std::string& text);
    // A name without a directory is first put in the program's directory.
    const std::string& GetLogFile();
    void SetLogFile(const std::string& text);
    int IsAbort() const { return m_bAbort; }
    void SetAbort(int value);
    int IsRequestAbort() const { return m_bRequestAbort; }
    void SetRequestAbort(int value);
    HWND GetWindowHandle() const { return m_hWnd; }
    void SetWindowHandle(HWND window);
    int IsEnabled() const { return m_bEnabled; }
    // Also sets the status text to "Enabled" or "Disabled".
    void SetEnabled(int value);
    int IsLog() const { return m_bLog; }
    void SetLog(int value);
    int IsAlarm() const { return m_bAlarm; }
    void SetAlarm(int value);
    int IsSuspend() const { return m_bSuspend; }
    void SetSuspend(int value);
    int IsPrompt() const { return m_bPrompt; }
    void SetPrompt(int value);
    int IsDelete() const { return m_bDelete; }
    void SetDelete(int value);
    int IsDisable() const { return m_bDisable; }
    void SetDisable(int value);
    int IsIncludedInMenu() const { return m_bIncludedInMenu; }
    void SetIncludedInMenu(int value);
    int IsCreateDesktop() const { return m_bCreateDesktop; }
    void SetCreateDesktop(int value);
    int IsRequestRetry() const { return m_bRequestRetry; }
    void SetRequestRetry(int value);
    const std::string& GetDescription() const { return m_strDescription; }
    void SetDescription(const std::string& text);
    int GetID() const { return m_nID; }
    void SetID(int id);
    std::uint16_t GetVirtualKeyCode() const { return m_wVirtualKeyCode; }
    void SetVirtualKeyCode(std::uint16_t code);
    std::uint16_t GetModifiers() const { return m_wModifiers; }
    void SetModifiers(std::uint16_t modifiers);
    COleDateTime GetLastRuntime() const { return m_LastRuntime; }
    void SetLastRuntime(const COleDateTime& time);
    int IsRunning() const { return m_bRunning; }
    void SetRunning(int value);
    void SetShowActionPagesOnly(int value);
    int IsShowActionPagesOnly() const { return m_bShowActionPagesOnly; }
    const std::string& GetIconFileName() const { return m_strIconFileName; }
    std::uint32_t GetIconIndex() const { return m_dwIconIndex; }
    void SetTaskIcon(const std::string& fileName, std::uint32_t index);

  private:
    friend class CTaskWorker;
    using Lock = std::lock_guard<std::recursive_mutex>;
    void CopyFrom(const CTask& other);
    // The worker's body: the actions in order, with retry and abort requests.
    void RunWorker();
    void RunActionList();
    // A desktop of the run's own (CreateDesktop): a private X server that the
    // worker thread and the programs it starts use. 1 when the run's actions
    // go there, 0 (logged) when they stay on the user's display.
    int CreateNewDesktop();
    // Ends the run's desktop, back on the user's display: 1 when it ended
    // cleanly, 0 (logged) otherwise.
    int RestoreDesktop();
    void WaitWhileSuspended(CBaseAction& action);
    void Adopt(CBaseAction& action) { action.SetTask(this); }

    CScheduler* m_pScheduler = nullptr;
    std::uint32_t m_dwLastActionResult = 0;
    std::string m_strComment;
    std::string m_strWaveFile;
    std::string m_strLogFile = "Tidewatch.log";
    std::atomic<int> m_bAbort{0};
    std::atomic<int> m_bRequestAbort{0};
    HWND m_hWnd = 0;
    std::atomic<int> m_bEnabled{1};
    int m_bLog = 0;
    int m_bAlarm = 0;
    int m_bSuspend = 0;
    int m_bPrompt = 0;
    int m_bDelete = 0;
    int m_bDisable = 0;
    int m_bIncludedInMenu = 1;
    int m_bCreateDesktop = 0;
    std::atomic<int> m_bRequestRetry{0};
    std::string m_strDescription = "<untitled>";
    int m_nID = 0;
    std::string m_strStatus;
    std::unique_ptr<CBaseTrigger> m_pTrigger;
    std::vector<std::unique_ptr<CBaseAction>> m_aActions;
    std::uint16_t m_wVirtualKeyCode = 0;
    std::uint16_t m_wModifiers = 0;
    COleDateTime m_LastRuntime = NeverDateTime();
    std::atomic<int> m_bRunning{0};
    bool m_bChanged = false;
    int m_bShowActionPagesOnly = 0;
    std::string m_strIconFileName;
    std::uint32_t m_dwIconIndex = 0;
    TranslationMap m_TranslationStrings;
    TranslationMap m_OwnGlobalStrings;
    mutable std::recursive_mutex m_lock;
    // The thread of the current or last run; made on the first run.
    std::unique_ptr<CTaskWorker> m_pWorker;
};
