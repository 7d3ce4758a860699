#pragma once
// CScheduler: the tasks of one schedule file, keyed by ID, with the schedule's
// stored settings. Open and Save read and write the .tdw file. Run starts the
// loop thread (loop/scheduler_loop.cpp) that polls every task's trigger and
// runs triggered tasks.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/event.h"
#include "scheduler/tasks/base_thread.h"
#include "scheduler/tasks/task.h"

namespace sched {
class HotKeyDispatch;
struct HotKeyRefusal;
struct HotKeyWish;
}  // namespace sched

class CScheduler : public CBaseThread {
    VESK_DECLARE_SERIAL(CScheduler)
  public:
    using TaskMap = std::map<int, std::unique_ptr<CTask>>;
    // A host callback: the user value (SetWindowHandle) and the task.
    using TaskFunction = std::function<void(HWND userValue, CTask* task)>;
    using TextFunction = std::function<void(const std::string& text)>;
    using ControlFunction = std::function<void(CScheduler& scheduler)>;
    // The loop visits every task once per pass and starts a pass every
    // kPassIntervalMs; a schedule of more than kTasksPerBasePass tasks
    // stretches the interval in proportion, up to kLongestPassIntervalMs, so
    // that checking a large idle schedule costs little. Stopping never waits
    // for it: the loop sleeps on its stop event.
    static constexpr int kPassIntervalMs = 100;
    static constexpr int kTasksPerBasePass = 2500;
    static constexpr int kLongestPassIntervalMs = 400;
    // The least time from one pass to the next when a change starts it early.
    static constexpr int kEarliestPassGapMs = 10;
    // Saves after runs are gathered into one at most this often.
    static constexpr int kSaveIntervalMs = 1000;
    // Tasks checked under one hold of the lock while none fires.
    static constexpr int kTasksPerLock = 64;
    // The largest schedule file Open reads. A task with one program action
    // takes about 350 bytes, so 100,000 of them take 35 MB (and about three
    // times that in memory once read); this leaves room for tasks with more
    // actions and texts while a hostile file costs little.
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

    CScheduler() = default;
    CScheduler(const CScheduler& other);
    CScheduler& operator=(const CScheduler& other);
    ~CScheduler() override;

    void Serialize(CArchive& ar) override;

    // Reads the schedule file and keeps its path. On failure (missing,
    // truncated, corrupt or hostile file, bytes after the schedule, two tasks
    // with one ID, not a regular file, over kMaxFileBytes) returns 0, logs
    // the reason and leaves the schedule as it was.
    virtual int Open(const std::string& path);
    // Writes the file: a new version put in place in one rename (through
    // symbolic links, keeping the mode; 0600 for a new file), under a lock on
    // "<path>.lock" against other processes saving it. A file that changed
    // on disk (another file, size or modification time) since Open read it
    // or the last save wrote it is not written over. Returns 0 and logs when
    // the path is empty, the file changed or the write failed; the file on
    // disk is then left whole.
    virtual int Save();
    // Saves to `path`, over whatever is there.
    virtual int SaveAs(const std::string& path);
    // Deletes every task and resets the highest task ID.
    virtual void Empty();
    // Stops firing tasks (without sound).
    virtual void Close();

    // --- the loop
    // Starts the loop thread when needed and sets running; 0 when running was
    // set already.
    virtual int Run(int beep = 1);
    // Clear running; the thread keeps polling idle. Both return 1.
    virtual int Stop(int beep = 1);
    virtual int Pause(int beep = 1);
    virtual void Continue();
    // Starts the loop thread without touching running (a schedule saved while
    // running opens with running set); false when it runs already.
    bool StartThread();
    // Ends the loop thread (at once: it waits on a stop event), kills the
    // trigger checks still running, then saves when runs changed the
    // schedule since the last save.
    void StopThread();
    // Waits up to `milliseconds` for every running task to end; true when
    // none runs.
    bool WaitForRunningTasks(int milliseconds);
    // Aborts every running task; their workers end the programs they wait on.
    void AbortRunningTasks();
    // Passes completed since the thread started; WaitForPasses waits until
    // `count` more have completed (false on time-out).
    std::uint64_t GetPassCount() const { return m_nPasses.load(); }
    bool WaitForPasses(std::uint64_t count, int timeoutMs);
    // Starts the task with that ID as the loop starts a triggered one, from
    // any thread (an on-error action's recovery task).
    enum class StartOutcome { kStarted, kNotFound, kAlreadyRunning };
    StartOutcome StartTask(int id);
    // True while the task with that ID runs; false when it ended or went.
    bool IsTaskRunning(int id) const;
    // Called by a task's worker when its run has ended.
    void NoteTaskRunEnded(CTask& task);
    // Saves when runs changed the schedule since the last save; 1 when there
    // was nothing to save or the save succeeded. A failure is reported
    // (SetSaveFailureFunction) and the runs stay due for saving.
    int SavePendingRuns();
    // Drops the wish to save the runs so far (the file is newer).
    void ForgetUnsavedRuns() { m_bSaveWanted = false; }

    // --- host interface
    void SetWindowHandle(HWND window);
    HWND GetWindowHandle() const { return m_hUserWnd; }
    void SetPreLaunchFunction(TaskFunction function);
    void SetPostLaunchFunction(TaskFunction function);
    void SetTaskChangeFunction(TaskFunction function);
    // Called on the task's worker thread when a run has ended; it must not
    // wait for the scheduler.
    void SetRunEndFunction(TaskFunction function);
    // Called with the reason when a save of runs (by the loop or
    // SavePendingRuns) failed, once for each new reason; on the thread that
    // saved.
    void SetSaveFailureFunction(TextFunction function);
    // What the schedule's own hot key (SetVirtualKeyCode) does: called on the
    // loop thread at each press, paused or not. The key is taken only while
    // a function is set.
    void SetHotKeyFunction(ControlFunction function);
    // The reason of the last failed Open or Save.
    const std::string& GetLastErrorText() const { return m_strLastError; }
    const std::string& GetPath() const { return m_strPath; }

    // --- tasks
    // Files a copy of `task` under the lowest free ID (also given to `task`);
    // returns the ID.
    virtual int AddTask(CTask& task);
    // Files a copy of `task` under its ID, replacing the entry there.
    virtual void SetTask(const CTask& task);
    virtual int DeleteTask(int id);
    virtual bool GetTask(int id, CTask*& task) const;
    virtual int GetTaskCount() const;
    const TaskMap& GetTasks() const { return m_Tasks; }
    // ID and description of every task, in ID order, read under the lock
    // (for other threads than the one that changes the schedule).
    std::vector<std::pair<int, std::string>> GetTaskDescriptions() const;
    int GetNextID() const;
    int GetHighestTaskID() const { return m_nHighestTaskID; }

    // --- global translation strings
    const TranslationMap& GetTranslationStrings() const { return m_TranslationStrings; }
    void SetTranslationString(const std::string& key, const std::string& value);
    int DeleteTranslationString(const std::string& key);
    void DeleteAllTranslationStrings();

    // --- stored settings
    int IsSuspended() const { return m_bSuspended; }
    int IsRunning() const { return m_bRunning; }
    // Set while the run loop makes its first pass over the tasks.
    int IsStartup() const { return m_bStartup; }
    void SetStartup(int value) { m_bStartup = value; }
    // Virtual for a schedule kept elsewhere (remote/remote_scheduler.h).
    virtual int IsShowIconsInQuickMenu() const { return m_bShowIconsInQuickMenu; }
    virtual void SetShowIconsInQuickMenu(int value) { m_bShowIconsInQuickMenu = value; }
    virtual int IsControlCommandsInQuickMenu() const { return m_bControlCommandsInQuickMenu; }
    virtual void SetControlCommandsInQuickMenu(int value) { m_bControlCommandsInQuickMenu = value; }
    virtual int IsBeep() const { return m_bBeep; }
    virtual void SetBeep(int value) { m_bBeep = value; }
    std::uint16_t GetVirtualKeyCode() const { return m_wVirtualKeyCode; }
    void SetVirtualKeyCode(std::uint16_t code) { m_wVirtualKeyCode = code; }
    std::uint16_t GetModifiers() const { return m_wModifiers; }
    void SetModifiers(std::uint16_t modifiers) { m_wModifiers = modifiers; }

  private:
    using Lock = std::lock_guard<std::recursive_mutex>;
    void CopyTasks(const CScheduler& other);
    void CopySettings(const CScheduler& other);
    // What Save writes: the settings and a save copy of each task.
    std::unique_ptr<CScheduler> StoredSnapshot() const;
    void Go();
    // Visits every task and notes the tasks' hot keys on the way; false
    // when the pass ended early (the keys noted are then partial).
    bool RunPass(std::vector<sched::HotKeyWish>& taskKeys);
    static void NoteTaskKey(int id, const CTask& task, std::vector<sched::HotKeyWish>& taskKeys);
    bool WaitForNextPass(std::int64_t passStart);
    // One task's visit, under the lock; the task to hold the loop on while
    // it runs with its Suspend flag, or null. `quiet` is cleared when the
    // task fired, went or was reported changed.
    CTask* VisitTask(int id, CTask& task, bool& quiet);
    void HoldWhileSuspended(CTask& task);
    // Keeps the tasks' and the schedule's hot keys taken, starts the tasks
    // whose key was pressed and calls the host's function for the
    // schedule's key (loop/scheduler_hot_keys.cpp). `taskKeys`: the tasks'
    // keys as a full pass just noted them, or null to gather them here.
    void DispatchHotKeys(sched::HotKeyDispatch& keys,
                         const std::vector<sched::HotKeyWish>* taskKeys);
    void LogHotKeyRefusals(const std::vector<sched::HotKeyRefusal>& refusals);
    void PressScheduleKey();
    void PressTaskKey(int id);
    // Removes the task from the map; a running one is kept aside until its
    // worker ends.
    void RemoveTask(TaskMap::iterator entry);
    void FreeEndedTasks();
    // Joins the workers of the runs that ended since the last call, so that
    // a large schedule does not keep a finished thread (and its stack) per
    // task until the task's next run.
    void JoinEndedWorkers();
    void SaveIfDue();
    // Saves the runs; on failure keeps them due and reports the reason when
    // it differs from the last one reported.
    bool SaveRuns();
    // The write of Save: false with `error` set.
    bool WriteScheduleFile(std::string& error);
    // Writes the file, over the version Open read or the last save wrote
    // only (unless SaveAs was told to write over it): 0,
    // platform::kErrorFileChanged or an error. Under m_saveMutex.
    int ReplaceScheduleFile(const std::string& path, const std::string& bytes);
    bool StopRequested() const { return m_bStopLoop.load(); }
    int PassIntervalMs() const;
    // Takes the stored fields and tasks of a schedule just read.
    void AdoptStoredState(CScheduler& read);
    void FileTask(std::unique_ptr<CTask> task);

    std::atomic<int> m_bSuspended{0};
    std::atomic<int> m_bRunning{0};
    std::atomic<int> m_bStartup{0};
    int m_bShowIconsInQuickMenu = 0;
    int m_bControlCommandsInQuickMenu = 1;
    int m_bBeep = 1;
    int m_nHighestTaskID = 0;
    std::uint16_t m_wVirtualKeyCode = 0;
    std::uint16_t m_wModifiers = 0;
    HWND m_hUserWnd = 0;
    std::string m_strPath;
    std::string m_strLastError;
    TaskMap m_Tasks;
    TranslationMap m_TranslationStrings;
    mutable std::recursive_mutex m_lock;

    TaskFunction m_pfnPreLaunch;
    TaskFunction m_pfnPostLaunch;
    TaskFunction m_pfnTaskChange;
    ControlFunction m_pfnHotKey;
    // The callbacks of other threads than the loop's, under their own lock.
    std::mutex m_callbackMutex;
    TaskFunction m_pfnRunEnd;
    TextFunction m_pfnSaveFailure;
    // What Save may write over (schedule_file.cpp), under m_saveMutex, which
    // is taken before m_lock.
    std::mutex m_saveMutex;
    bool m_bGuardFile = false;
    std::optional<platform::FileVersion> m_fileStamp;
    std::string m_strReportedSaveError;
    std::vector<std::unique_ptr<CTask>> m_Retired;
    // The IDs of the tasks whose run ended and whose worker is not joined.
    std::mutex m_endedMutex;
    std::vector<int> m_endedRuns;
    std::thread m_thread;
    platform::Event m_stopEvent;
    std::atomic<bool> m_bStopLoop{false};
    std::atomic<bool> m_bSaveWanted{false};
    std::atomic<std::uint64_t> m_nPasses{0};
    std::mutex m_passMutex;
    std::condition_variable m_passDone;
    std::int64_t m_nLastSaveMs = 0;
};
