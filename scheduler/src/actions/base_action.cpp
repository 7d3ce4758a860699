/*
 * Holds the behavior every action shares. Logging and translation go through the owning task when
 * m_pTask is set and fall back to the global logger or the untouched text when it is not.
 * Serialize writes the base fields that each subclass writes first. Pause is the interruptible
 * wait used by the waiting actions.
 */
#include "scheduler/actions/base_action.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "common/logging.h"
#include "platform/stop_request.h"
#include "scheduler/tasks/task.h"

VESK_IMPLEMENT_BASE(CBaseAction, CObject, 1);

namespace {

// An abort wakes a task's wait at once; a stop request is looked for this often.
constexpr long long kStopCheckMs = 50;

}  // namespace

// Copies only the base text and the suspend flag; the task pointer is not taken from `other`. The
// assignment operator below likewise keeps this object's own task.
CBaseAction::CBaseAction(const CBaseAction& other)
    : CObject(other), m_strBase(other.m_strBase), m_bSuspend(other.m_bSuspend) {}

CBaseAction& CBaseAction::operator=(const CBaseAction& other) {
    m_strBase = other.m_strBase;
    m_bSuspend = other.m_bSuspend;
    return *this;
}

void CBaseAction::LogError(const std::string& text) const {
    if (m_pTask != nullptr)
        m_pTask->LogError(text);
    else
        ::LogError(text);
}

std::string CBaseAction::TranslateString(const std::string& text, bool escapeQuotes) const {
    if (m_pTask == nullptr) return text;
    // Task translations are applied first and the global ones second, so global entries also act
    // on text produced by the task's replacements.
    std::string result = ApplyTranslations(text, m_pTask->GetTranslationStrings(), escapeQuotes);
    return ApplyTranslations(std::move(result), m_pTask->GetGlobalTranslationStrings(),
                             escapeQuotes);
}

// Archive order: version 1, then the base string, then the suspend flag; subclasses write theirs
// after this.
void CBaseAction::Serialize(CArchive& ar) {
    ar.Version(1);
    ar.String(m_strBase);
    ar.Int(m_bSuspend);
}

void CBaseAction::RequestTaskAbort() const {
    if (m_pTask != nullptr) m_pTask->SetRequestAbort(1);
}

bool CBaseAction::ShouldEnd() const {
    return IsAbort() != 0 || platform::StopRequested();
}

// Waits in slices of at most kStopCheckMs and returns false as soon as ShouldEnd holds. For
// example, 120 ms runs as slices of 50, 50 and 20 ms, then returns true. A zero or negative value
// returns true right after the first check. With a task, WaitForAbort is used so that an abort can
// wake the wait early.
bool CBaseAction::Pause(long long milliseconds) const {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (ShouldEnd()) return false;
        const long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return true;
        const int slice = static_cast<int>(std::min(left, kStopCheckMs));
        if (m_pTask != nullptr)
            m_pTask->WaitForAbort(slice);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    }
}
