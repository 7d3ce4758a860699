#pragma once
// CScheduler: the tasks of one schedule file, keyed by ID, with the schedule's
// stored settings. Open and Save read and write the .tdw file.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "scheduler/tasks/base_thread.h"
#include "scheduler/tasks/task.h"

class CScheduler : public CBaseThread {
    VESK_DECLARE_SERIAL(CScheduler)
  public:
    using TaskMap = std::map<int, std::unique_ptr<CTask>>;

    CScheduler() = default;
    CScheduler(const CScheduler& other);
    CScheduler& operator=(const CScheduler& other);
    ~CScheduler() override;

    void Serialize(CArchive& ar) override;

    // Reads the schedule file and keeps its path. On failure (missing,
    // truncated, corrupt or hostile file, bytes after the schedule, two tasks
    // with one ID) returns 0, logs the reason and leaves the schedule as it
    // was.
    virtual int Open(const std::string& path);
    // Writes the file: a temp file, synced and renamed into place, mode 0600,
    // under a lock on "<path>.lock" against other processes saving it.
    // Returns 0 and logs when the path is empty or the write failed; the old
    // file is then left whole.
    virtual int Save();
    virtual int SaveAs(const std::string& path);
    // Deletes every task and resets the highest task ID.
    virtual void Empty();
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
    int IsShowIconsInQuickMenu() const { return m_bShowIconsInQuickMenu; }
    void SetShowIconsInQuickMenu(int value) { m_bShowIconsInQuickMenu = value; }
    int IsControlCommandsInQuickMenu() const { return m_bControlCommandsInQuickMenu; }
    void SetControlCommandsInQuickMenu(int value) { m_bControlCommandsInQuickMenu = value; }
    int IsBeep() const { return m_bBeep; }
    void SetBeep(int value) { m_bBeep = value; }
    std::uint16_t GetVirtualKeyCode() const { return m_wVirtualKeyCode; }
    void SetVirtualKeyCode(std::uint16_t code) { m_wVirtualKeyCode = code; }
    std::uint16_t GetModifiers() const { return m_wModifiers; }
    void SetModifiers(std::uint16_t modifiers) { m_wModifiers = modifiers; }

  private:
    using Lock = std::lock_guard<std::recursive_mutex>;
    void CopyTasks(const CScheduler& other);
    // Takes the stored fields and tasks of a schedule just read.
    void AdoptStoredState(CScheduler& read);
    void FileTask(std::unique_ptr<CTask> task);

    int m_bSuspended = 0;
    int m_bRunning = 0;
    int m_bStartup = 0;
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
};
