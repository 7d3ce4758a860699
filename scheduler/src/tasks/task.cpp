/*
 * Implements a task: its settings, an optional trigger that decides when it runs, a list of
 * actions, and the status texts built from them. The trigger and the actions are owned clones tied
 * back to the task, and a copy clones them again rather than sharing them. Most setters and the
 * storage code take m_lock. Serialize reads and writes the fields in the order that forms the file
 * format, with later schemas adding fields at the end.
 */
#include "scheduler/tasks/task.h"

#include <cstdio>

#include "common/logging.h"
#include "loop/task_worker.h"
#include "platform/paths.h"
#include "platform/virtual_keys.h"
#include "scheduler/tasks/scheduler.h"

VESK_IMPLEMENT_SERIAL(CTask, CObject, 4);

CTask::CTask() = default;

CTask::CTask(const CTask& other) : CObject(other) {
    // Only the source is locked, because no other code can reach the new object yet.
    Lock lock(other.m_lock);
    CopyFrom(other);
}

CTask& CTask::operator=(const CTask& other) {
    if (this == &other) return *this;
    // Both locks are taken together, so two tasks assigned to each other at once cannot deadlock.
    std::scoped_lock both(m_lock, other.m_lock);
    CopyFrom(other);
    return *this;
}

// A running worker is asked to end and waited for: it uses the task.
CTask::~CTask() {
    if (m_pWorker) {
        SetAbort(1);
        WaitForWorker(-1);
    }
}

// The worker and m_strStatus are not copied.
void CTask::CopyFrom(const CTask& other) {
    m_pScheduler = other.m_pScheduler;
    m_strComment = other.m_strComment;
    m_strWaveFile = other.m_strWaveFile;
    m_strLogFile = other.m_strLogFile;
    m_bAbort = other.m_bAbort.load();
    m_bRequestAbort = other.m_bRequestAbort.load();
    m_hWnd = other.m_hWnd;
    m_bEnabled = other.m_bEnabled.load();
    m_bLog = other.m_bLog;
    m_bAlarm = other.m_bAlarm;
    m_bSuspend = other.m_bSuspend;
    m_bPrompt = other.m_bPrompt;
    m_bDelete = other.m_bDelete;
    m_bDisable = other.m_bDisable;
    m_bIncludedInMenu = other.m_bIncludedInMenu;
    m_bCreateDesktop = other.m_bCreateDesktop;
    m_strDescription = other.m_strDescription;
    m_nID = other.m_nID;
    m_wVirtualKeyCode = other.m_wVirtualKeyCode;
    m_wModifiers = other.m_wModifiers;
    m_LastRuntime = other.m_LastRuntime;
    m_bRunning = other.m_bRunning.load();
    m_bShowActionPagesOnly = other.m_bShowActionPagesOnly;
    m_strIconFileName = other.m_strIconFileName;
    m_dwIconIndex = other.m_dwIconIndex;
    m_TranslationStrings = other.m_TranslationStrings;
    // The trigger and each action are cloned, and the clones are tied to this task.
    SetTrigger(other.m_pTrigger.get());
    m_aActions.clear();
    for (const auto& action : other.m_aActions) AddAction(*action);
}

// ---------------------------------------------------------------- trigger and actions

void CTask::SetTrigger(const CBaseTrigger* trigger) {
    Lock lock(m_lock);
    // A null trigger removes the current one, which leaves the task manual.
    m_pTrigger = trigger != nullptr ? trigger->Clone() : nullptr;
    if (m_pTrigger) m_pTrigger->SetTask(this);
}

bool CTask::GetTrigger(CBaseTrigger*& trigger) const {
    // No lock is taken; the pointer stays valid only until the next SetTrigger.
    trigger = m_pTrigger.get();
    return trigger != nullptr;
}

bool CTask::IsTriggered() {
    return m_pTrigger != nullptr && m_pTrigger->IsTriggered();
}

void CTask::AddAction(const CBaseAction& action) {
    Lock lock(m_lock);
    m_aActions.push_back(action.Clone());
    Adopt(*m_aActions.back());
}

void CTask::DeleteAction(std::size_t index) {
    Lock lock(m_lock);
    // An index out of range is ignored.
    if (index < m_aActions.size())
        m_aActions.erase(m_aActions.begin() + static_cast<std::ptrdiff_t>(index));
}

bool CTask::IsActionRunning() const {
    for (const auto& action : m_aActions)
        if (action->IsRunning()) return true;
    return false;
}

// ---------------------------------------------------------------- translation strings

void CTask::SetTranslationString(const std::string& key, const std::string& value) {
    Lock lock(m_lock);
    m_TranslationStrings[key] = value;
}

int CTask::DeleteTranslationString(const std::string& key) {
    Lock lock(m_lock);
    return m_TranslationStrings.erase(key) != 0 ? 1 : 0;
}

void CTask::DeleteAllTranslationStrings() {
    Lock lock(m_lock);
    m_TranslationStrings.clear();
}

const TranslationMap& CTask::GetGlobalTranslationStrings() const {
    // Without a scheduler, the task's own m_OwnGlobalStrings are used.
    return m_pScheduler != nullptr ? m_pScheduler->GetTranslationStrings() : m_OwnGlobalStrings;
}

// ---------------------------------------------------------------- texts

std::string CTask::GetFrequencyAsString() const {
    return m_pTrigger ? m_pTrigger->GetFrequencyAsString() : "Manual";
}

std::string CTask::GetNextRunTimeAsString() const {
    return m_pTrigger ? m_pTrigger->GetNextRunTimeAsString() : "Never";
}

std::string CTask::GetLastScheduledTimeAsString() const {
    return m_pTrigger ? m_pTrigger->GetLastRunTimeAsString() : "Never";
}

std::string CTask::GetLastRunTimeAsString() const {
    // NeverDateTime marks a task that has never run.
    return m_LastRuntime == NeverDateTime() ? "Never" : m_LastRuntime.Format(kRunTimeFormat);
}

std::string CTask::GetStatusAsString() {
    // This overwrites the text set by SetEnabled: the status here is always Running, Complete or
    // None.
    if (m_bRunning)
        m_strStatus = "Running";
    else
        m_strStatus = m_LastRuntime != NeverDateTime() ? "Complete" : "None";
    return m_strStatus;
}

std::string CTask::GetLastResultAsString() const {
    if (m_bAbort) return "Aborted";
    // Actions are checked in order, and the first one that has not run or has failed decides the
    // result; a task with no actions reports Success.
    for (const auto& action : m_aActions) {
        const std::uint32_t result = action->GetLastResult();
        if (result == CBaseAction::kNotRun) return "None";
        if (result != 0) return "Error";
    }
    return "Success";
}

std::string CTask::GetFailureText() const {
    if (m_bAbort) return "Aborted";
    // Names the first failed action by a 1-based number, so a failure of the second gives action 2
    // followed by its type and result. Actions that have not run are not failures, and an empty
    // string means none failed.
    for (std::size_t i = 0; i < m_aActions.size(); ++i) {
        const CBaseAction& action = *m_aActions[i];
        const std::uint32_t result = action.GetLastResult();
        if (result != 0 && result != CBaseAction::kNotRun)
            return "action " + std::to_string(i + 1) + " (" + action.GetTypeAsString() +
                   "): " + action.GetLastResultAsString();
    }
    return {};
}

namespace {

std::string KeyName(std::uint16_t key, bool extended) {
    namespace vk = platform::vk;
    struct Named {
        std::uint16_t key;
        const char* name;
    };
    // With the extended flag set, only the keys in this table have names.
    if (extended) {
        static const Named names[] = {
            {vk::kPrior, "Page Up"}, {vk::kNext, "Page Down"}, {vk::kEnd, "End"},
            {vk::kHome, "Home"},     {vk::kLeft, "Left"},      {vk::kUp, "Up"},
            {vk::kRight, "Right"},   {vk::kDown, "Down"},      {vk::kInsert, "Insert"},
            {vk::kDelete, "Delete"}, {vk::kDivide, "Num /"},   {vk::kNumLock, "Num Lock"}};
        for (const Named& n : names)
            if (n.key == key) return n.name;
        return {};
    }
    // The names a US keyboard layout gives.
    if ((key >= vk::kLetterA && key < vk::kLetterA + vk::kLetterCount) ||
        (key >= vk::kDigit0 && key < vk::kDigit0 + vk::kDigitCount))
        return std::string(1, static_cast<char>(key));
    // Letter and digit codes are their own characters. Function keys count from F1, so kF1 + 4
    // gives F5, and numpad keys give Num followed by their offset from kNumpad0.
    if (key >= vk::kF1 && key < vk::kF1 + vk::kFunctionKeyCount)
        return "F" + std::to_string(key - vk::kF1 + 1);
    if (key >= vk::kNumpad0 && key < vk::kNumpad0 + vk::kDigitCount)
        return "Num " + std::to_string(key - vk::kNumpad0);
    static const Named names[] = {
        {vk::kBack, "Backspace"}, {vk::kTab, "Tab"},        {vk::kReturn, "Enter"},
        {vk::kEscape, "Esc"},     {vk::kSpace, "Space"},    {vk::kMultiply, "Num *"},
        {vk::kAdd, "Num +"},      {vk::kSubtract, "Num -"}, {vk::kDecimal, "Num Del"}};
    for (const Named& n : names)
        if (n.key == key) return n.name;
    // Keys without a name give an empty string, so DescribeHotKey then ends with the modifiers
    // alone, such as Ctrl+.
    return {};
}

}  // namespace

std::string CTask::DescribeHotKey() const {
    std::string text;
    // Modifiers always come in the order Ctrl, Alt, Shift: Control and Shift with F5 give
    // Ctrl+Shift+F5.
    if (m_wModifiers & kModControl) text += "Ctrl+";
    if (m_wModifiers & kModAlt) text += "Alt+";
    if (m_wModifiers & kModShift) text += "Shift+";
    return text + KeyName(m_wVirtualKeyCode, (m_wModifiers & kModExtended) != 0);
}

void CTask::LogError(const std::string& text) const {
    char id[32];
    // The ID is padded to three columns, so 7 gives two spaces before the 7.
    std::snprintf(id, sizeof id, "%3d", m_nID);
    ::LogError(std::string("Task ID: ") + id + " Error: " + text);
}

bool CTask::HasChanged() {
    // Reading the flag clears it, so a second call reports false unless the trigger reports a
    // change.
    bool changed = m_bChanged;
    m_bChanged = false;
    // The trigger is asked on every call, whatever the task's own flag holds.
    if (m_pTrigger && m_pTrigger->HasChanged()) changed = true;
    return changed;
}

// ---------------------------------------------------------------- fields

const std::string& CTask::GetLogFile() {
    Lock lock(m_lock);
    // A bare file name, with no slash once backslashes become slashes, is made absolute under the
    // program directory and stored back: run.log becomes ProgramDirectory() + "/run.log".
    if (!m_strLogFile.empty() &&
        platform::WithForwardSlashes(m_strLogFile).find('/') == std::string::npos)
        m_strLogFile = platform::ProgramDirectory() + "/" + m_strLogFile;
    return m_strLogFile;
}

// Each generated setter assigns its field under m_lock.
#define VESK_TASK_SETTER(Name, Type, Field) \
    void CTask::Name(Type value) {          \
        Lock lock(m_lock);                  \
        Field = value;                      \
    }

VESK_TASK_SETTER(SetScheduler, CScheduler*, m_pScheduler)
VESK_TASK_SETTER(SetLastActionResult, std::uint32_t, m_dwLastActionResult)
VESK_TASK_SETTER(SetComment, const std::string&, m_strComment)
VESK_TASK_SETTER(SetWaveFile, const std::string&, m_strWaveFile)
VESK_TASK_SETTER(SetLogFile, const std::string&, m_strLogFile)
VESK_TASK_SETTER(SetRequestAbort, int, m_bRequestAbort)
VESK_TASK_SETTER(SetWindowHandle, HWND, m_hWnd)
VESK_TASK_SETTER(SetLog, int, m_bLog)
VESK_TASK_SETTER(SetAlarm, int, m_bAlarm)
VESK_TASK_SETTER(SetSuspend, int, m_bSuspend)
VESK_TASK_SETTER(SetPrompt, int, m_bPrompt)
VESK_TASK_SETTER(SetDelete, int, m_bDelete)
VESK_TASK_SETTER(SetDisable, int, m_bDisable)
VESK_TASK_SETTER(SetIncludedInMenu, int, m_bIncludedInMenu)
VESK_TASK_SETTER(SetCreateDesktop, int, m_bCreateDesktop)
VESK_TASK_SETTER(SetRequestRetry, int, m_bRequestRetry)
VESK_TASK_SETTER(SetDescription, const std::string&, m_strDescription)
VESK_TASK_SETTER(SetID, int, m_nID)
VESK_TASK_SETTER(SetVirtualKeyCode, std::uint16_t, m_wVirtualKeyCode)
VESK_TASK_SETTER(SetModifiers, std::uint16_t, m_wModifiers)
VESK_TASK_SETTER(SetLastRuntime, const COleDateTime&, m_LastRuntime)
VESK_TASK_SETTER(SetRunning, int, m_bRunning)
VESK_TASK_SETTER(SetShowActionPagesOnly, int, m_bShowActionPagesOnly)
#undef VESK_TASK_SETTER

void CTask::SetEnabled(int value) {
    Lock lock(m_lock);
    m_bEnabled = value;
    // The status text lasts until GetStatusAsString recomputes it.
    m_strStatus = value ? "Enabled" : "Disabled";
}

void CTask::SetTaskIcon(const std::string& fileName, std::uint32_t index) {
    Lock lock(m_lock);
    m_strIconFileName = fileName;
    m_dwIconIndex = index;
}

// ---------------------------------------------------------------- storage

void CTask::Serialize(CArchive& ar) {
    Lock lock(m_lock);
    ar.Version(4);
    // m_bEnabled passes through an int32 local, which a load fills and which is then copied back.
    std::int32_t enabled = m_bEnabled;
    ar.Int(enabled);
    m_bEnabled = enabled;
    ar.Int(m_bLog);
    ar.Int(m_nID);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pTrigger.get());
    } else {
        m_pTrigger = ar.ReadObjectAs<CBaseTrigger>(CBaseTrigger::classCBaseTrigger, true);
        // A loaded trigger is tied to this task, as SetTrigger ties a cloned one.
        if (m_pTrigger) m_pTrigger->SetTask(this);
    }
    ar.String(m_strDescription);
    ar.Int(m_bAlarm);
    ar.Int(m_bSuspend);
    ar.Int(m_bPrompt);
    ar.Int(m_bDelete);
    ar.Int(m_bDisable);
    ar.Word(m_wVirtualKeyCode);
    ar.Word(m_wModifiers);
    ar.Int(m_bIncludedInMenu);
    ar.String(m_strLogFile);
    ar.String(m_strWaveFile);
    ar.String(m_strComment);
    ar.Date(m_LastRuntime);

    // The action count is written before the actions; on load it says how many actions to read.
    std::int32_t count = static_cast<std::int32_t>(m_aActions.size());
    ar.Int(count);
    if (ar.IsStoring()) {
        for (const auto& action : m_aActions) ar.WriteObject(action.get());
    } else {
        m_aActions.clear();
        // A negative count fails the archive, and reading stops at the first action that fails to
        // read.
        if (count < 0) ar.Fail("negative action count");
        for (std::int32_t i = 0; i < count && !ar.Failed(); ++i) {
            auto action = ar.ReadObjectAs<CBaseAction>(CBaseAction::classCBaseAction, false);
            if (!action) break;
            // Actions read from a file go through Adopt, as those added by AddAction do.
            Adopt(*action);
            m_aActions.push_back(std::move(action));
        }
    }

    // Fields added by later schemas come last: schema 2 adds the desktop flag, 3 the translation
    // strings, and 4 the icon index and file name. Older files end before these fields.
    const std::uint16_t schema = ar.GetObjectSchema(classCTask);
    if (schema > 1) ar.Int(m_bCreateDesktop);
    if (schema > 2) {
        ar.StringMap(m_TranslationStrings);
    }
    if (schema > 3) {
        ar.UInt(m_dwIconIndex);
        ar.String(m_strIconFileName);
    }
}
