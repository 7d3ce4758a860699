/*
 * Fires when a named application's window appears, disappears, answers or stops answering. It
 * finds the window through sched::FindWatchedWindow and pings it for the answer. IsTriggered runs
 * the ping as a background check on m_check across several calls, while Condition and CheckTrigger
 * ask in-line. Both paths end in Holds, which tests the operation, and Conclude, which fires only
 * when the condition turns true after not holding.
 */
#include "scheduler/triggers/application_trigger.h"

#include "platform/desktop_facts.h"
#include "scheduler/triggers/window_watch.h"

// Serialize reads m_bAllowWildcards only when the archive's schema is above 1, so schema 1
// archives load without it.
VESK_IMPLEMENT_SERIAL(CApplicationTrigger, CBaseTimedTrigger, 2);

namespace {

// Whether the window's program answered; failed when the window went away
// meanwhile.
sched::CheckAnswer AskWindow(HWND window) {
    // Only an Answered reply gives value 1; any other reply gives 0, and failed is set only for
    // NoWindow.
    const platform::WindowAnswer answer =
        platform::PingWindow(window, CApplicationTrigger::kAnswerLimit);
    return {answer == platform::WindowAnswer::Answered ? 1 : 0,
            answer == platform::WindowAnswer::NoWindow};
}

}  // namespace

std::string CApplicationTrigger::GetNextRunTimeAsString() const {
    switch (m_nOperation) {
        case opRunning:
            return "Application running";
        case opNotRunning:
            return "Application not running";
        case opResponding:
            return "Application responding";
        case opNotResponding:
            return "Application not responding";
        default:
            return CBaseTimedTrigger::GetNextRunTimeAsString();
    }
}

HWND CApplicationTrigger::FindWindow(platform::WatchRead read) const {
    if (m_strApplicationName.empty()) return kNoWindow;
    return sched::FindWatchedWindow(m_strApplicationName, m_bAllowWildcards != 0, read);
}

bool CApplicationTrigger::Holds(bool found, const sched::CheckAnswer& answer) const {
    // An empty name never holds, not even for "not running".
    if (m_strApplicationName.empty()) return false;
    switch (m_nOperation) {
        case opRunning:
            return found;
        case opNotRunning:
            return !found;
        case opResponding:
        case opNotResponding:
            // A missing window or a failed ping fails both answer operations, so a window that
            // vanished mid-ping counts as neither responding nor not responding.
            if (!found || answer.failed) return false;
            // For example, opNotResponding with value 0 compares false with false, so the
            // condition holds.
            return (answer.value != 0) == (m_nOperation == opResponding);
        default:
            return false;
    }
}

bool CApplicationTrigger::Condition() const {
    const HWND window = FindWindow(platform::WatchRead::Settled);
    const bool ask = AsksForAnswer() && window != kNoWindow;
    return Holds(window != kNoWindow, ask ? AskWindow(window) : sched::CheckAnswer{});
}

// Edge-triggered: holding on two checks in a row gives true, then false. Only a change into
// holding fires; a change out of it just resets m_nLastState.
bool CApplicationTrigger::Conclude(bool holds) {
    const bool changed = m_nLastState != (holds ? 1 : 0);
    m_nLastState = holds ? 1 : 0;
    return holds && changed;
}

bool CApplicationTrigger::IsTriggered() {
    sched::CheckAnswer answer;
    // A running ping is polled on each call, and until Take yields an answer nothing fires and no
    // new check starts.
    if (m_check.IsRunning()) {
        if (!m_check.Take(answer)) return false;
        // The window was there when the ping started; its answer decides.
        return Conclude(Holds(true, answer));
    }
    if (!IsTimeToCheckTrigger()) return false;
    const HWND window = FindWindow(platform::WatchRead::Pending);
    if (!AsksForAnswer() || window == kNoWindow)
        return Conclude(Holds(window != kNoWindow, answer));
    // The answer arrives on a later call through the branch above, so this call reports nothing.
    m_check.Start([window] { return AskWindow(window); });
    return false;
}

bool CApplicationTrigger::CheckTrigger() {
    // Abandons any ping in flight and decides in-line instead.
    m_check.Abandon();
    return Conclude(Condition());
}

void CApplicationTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTimedTrigger::classCBaseTimedTrigger);
    CBaseTimedTrigger::Serialize(ar);
    ar.Version(2);
    ar.String(m_strApplicationName);
    ar.Int(m_nOperation);
    if (ar.GetObjectSchema(classCApplicationTrigger) > 1) ar.Int(m_bAllowWildcards);
}
