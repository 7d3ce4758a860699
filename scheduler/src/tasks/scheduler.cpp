/*
 * Holds the scheduler's settings and its tasks, in a map keyed by ID, and moves both to and from
 * archives. Every task placed in the map goes through FileTask, which links it back to this
 * scheduler and to its window handle. Copying clones each task. AdoptStoredState instead moves the
 * tasks out of a scheduler read from a file and keeps this scheduler's path and window handle. The
 * public task and translation-string calls take m_lock.
 */
#include "scheduler/tasks/scheduler.h"

VESK_IMPLEMENT_BASE(CBaseThread, CObject, 1);
// The 3 is the schema that Serialize reads back with GetObjectSchema to decide which trailing
// fields are present.
VESK_IMPLEMENT_SERIAL(CScheduler, CBaseThread, 3);

void CBaseThread::Serialize(CArchive& ar) {
    ar.Version(1);
    ar.Int(m_dwCreateFlags);
}

CScheduler::CScheduler(const CScheduler& other) : CBaseThread(other) {
    *this = other;
}

CScheduler& CScheduler::operator=(const CScheduler& other) {
    if (this == &other) return *this;
    // scoped_lock takes both locks without deadlock, even when two schedulers are assigned to each
    // other at the same time.
    std::scoped_lock both(m_lock, other.m_lock);
    CopySettings(other);
    m_pfnPreLaunch = other.m_pfnPreLaunch;
    m_pfnPostLaunch = other.m_pfnPostLaunch;
    m_pfnTaskChange = other.m_pfnTaskChange;
    CopyTasks(other);
    return *this;
}

void CScheduler::CopySettings(const CScheduler& other) {
    CBaseThread::operator=(other);
    m_bSuspended = other.m_bSuspended.load();
    m_bRunning = other.m_bRunning.load();
    m_hUserWnd = other.m_hUserWnd;
    m_wVirtualKeyCode = other.m_wVirtualKeyCode;
    m_wModifiers = other.m_wModifiers;
    m_bBeep = other.m_bBeep;
    m_bControlCommandsInQuickMenu = other.m_bControlCommandsInQuickMenu;
    m_strPath = other.m_strPath;
    m_bStartup = other.m_bStartup.load();
    m_bShowIconsInQuickMenu = other.m_bShowIconsInQuickMenu;
    m_nHighestTaskID = other.m_nHighestTaskID;
    m_TranslationStrings = other.m_TranslationStrings;
}

CScheduler::~CScheduler() {
    // The thread and the running tasks are stopped before Empty destroys the tasks they may use.
    StopThread();
    AbortRunningTasks();
    Empty();
}

// Unlike CopySettings, this keeps this scheduler's path and window handle.
void CScheduler::AdoptStoredState(CScheduler& read) {
    CBaseThread::operator=(read);
    m_bSuspended = read.m_bSuspended.load();
    m_bRunning = read.m_bRunning.load();
    m_wVirtualKeyCode = read.m_wVirtualKeyCode;
    m_wModifiers = read.m_wModifiers;
    m_bBeep = read.m_bBeep;
    m_bControlCommandsInQuickMenu = read.m_bControlCommandsInQuickMenu;
    m_bShowIconsInQuickMenu = read.m_bShowIconsInQuickMenu;
    m_nHighestTaskID = read.m_nHighestTaskID;
    m_TranslationStrings = std::move(read.m_TranslationStrings);
    // The tasks move over rather than being copied: a schedule may hold many.
    m_Tasks.clear();
    // FileTask relinks each moved task to this scheduler; read holds only empty pointers until it
    // is cleared.
    for (auto& [id, task] : read.m_Tasks) FileTask(std::move(task));
    read.m_Tasks.clear();
}

// ---------------------------------------------------------------- tasks

void CScheduler::CopyTasks(const CScheduler& other) {
    m_Tasks.clear();
    for (const auto& [id, task] : other.m_Tasks) FileTask(task->Clone());
}

void CScheduler::FileTask(std::unique_ptr<CTask> task) {
    task->SetScheduler(this);
    task->SetWindowHandle(m_hUserWnd);
    const int id = task->GetID();
    // A task with the same ID replaces the one already filed.
    m_Tasks[id] = std::move(task);
}

int CScheduler::GetNextID() const {
    Lock lock(m_lock);
    // The lowest free ID from 1 up is chosen: with IDs 1, 2 and 4 in use, the next is 3.
    int id = 1;
    while (m_Tasks.count(id) != 0) ++id;
    return id;
}

int CScheduler::AddTask(CTask& task) {
    Lock lock(m_lock);
    const int id = GetNextID();
    // The caller's task also gets the new ID, while the map holds a clone of it.
    task.SetID(id);
    FileTask(task.Clone());
    // m_nHighestTaskID keeps the largest ID handed out, even though new IDs fill gaps.
    if (id > m_nHighestTaskID) m_nHighestTaskID = id;
    return id;
}

void CScheduler::SetTask(const CTask& task) {
    Lock lock(m_lock);
    FileTask(task.Clone());
}

int CScheduler::DeleteTask(int id) {
    Lock lock(m_lock);
    const auto found = m_Tasks.find(id);
    if (found == m_Tasks.end()) return 0;
    RemoveTask(found);
    return 1;
}

bool CScheduler::GetTask(int id, CTask*& task) const {
    Lock lock(m_lock);
    const auto found = m_Tasks.find(id);
    // The pointer refers into the map and is valid only while that task stays filed.
    task = found != m_Tasks.end() ? found->second.get() : nullptr;
    return task != nullptr;
}

std::vector<std::pair<int, std::string>> CScheduler::GetTaskDescriptions() const {
    Lock lock(m_lock);
    std::vector<std::pair<int, std::string>> descriptions;
    descriptions.reserve(m_Tasks.size());
    for (const auto& [id, task] : m_Tasks) descriptions.emplace_back(id, task->GetDescription());
    return descriptions;
}

int CScheduler::GetTaskCount() const {
    Lock lock(m_lock);
    return static_cast<int>(m_Tasks.size());
}

void CScheduler::Empty() {
    Lock lock(m_lock);
    while (!m_Tasks.empty()) RemoveTask(m_Tasks.begin());
    m_nHighestTaskID = 0;
}

// ---------------------------------------------------------------- translation strings

void CScheduler::SetTranslationString(const std::string& key, const std::string& value) {
    Lock lock(m_lock);
    m_TranslationStrings[key] = value;
}

int CScheduler::DeleteTranslationString(const std::string& key) {
    Lock lock(m_lock);
    return m_TranslationStrings.erase(key) != 0 ? 1 : 0;
}

void CScheduler::DeleteAllTranslationStrings() {
    Lock lock(m_lock);
    m_TranslationStrings.clear();
}

// ---------------------------------------------------------------- storage

void CScheduler::Serialize(CArchive& ar) {
    Lock lock(m_lock);
    ar.SerializeClass(CBaseThread::classCBaseThread);
    CBaseThread::Serialize(ar);
    ar.Version(3);
    // The atomic flags pass through int32 locals because the archive reads and writes through
    // references; after a load fills the locals, they are copied back.
    std::int32_t suspended = m_bSuspended;
    std::int32_t running = m_bRunning;
    ar.Int(suspended);
    ar.Int(m_nHighestTaskID);
    ar.Word(m_wVirtualKeyCode);
    ar.Word(m_wModifiers);
    // The field order is the file format: the task count comes before the flags and the tasks.
    std::int32_t count = static_cast<std::int32_t>(m_Tasks.size());
    ar.Int(count);
    ar.Int(m_bBeep);
    ar.Int(m_bControlCommandsInQuickMenu);
    ar.Int(running);
    m_bSuspended = suspended;
    m_bRunning = running;
    if (ar.IsStoring()) {
        for (const auto& [id, task] : m_Tasks) ar.WriteObject(task.get());
    } else {
        m_Tasks.clear();
        m_nHighestTaskID = 0;
        // Loading stops at a negative count, at the first task that fails to read, or at a
        // duplicate ID, which fails the archive.
        if (count < 0) ar.Fail("negative task count");
        for (std::int32_t i = 0; i < count && !ar.Failed(); ++i) {
            auto task = ar.ReadObjectAs<CTask>(CTask::classCTask, false);
            if (!task) break;
            if (m_Tasks.count(task->GetID()) != 0) {
                ar.Fail("task ID " + std::to_string(task->GetID()) + " appears twice");
                break;
            }
            if (task->GetID() > m_nHighestTaskID) m_nHighestTaskID = task->GetID();
            FileTask(std::move(task));
        }
    }
    // Older schemas lack the trailing fields: schema 1 has neither, schema 2 adds the icons flag
    // and schema 3 adds the translation strings.
    const std::uint16_t schema = ar.GetObjectSchema(classCScheduler);
    if (schema > 1) ar.Int(m_bShowIconsInQuickMenu);
    if (schema > 2) {
        ar.StringMap(m_TranslationStrings);
    }
}
