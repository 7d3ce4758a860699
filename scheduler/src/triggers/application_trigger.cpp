#include "scheduler/triggers/application_trigger.h"

#include "common/window_lookup.h"
#include "platform/desktop_facts.h"

VESK_IMPLEMENT_SERIAL(CApplicationTrigger, CBaseTimedTrigger, 2);

namespace {

// With wildcards the name is first a pattern; an exact title is the
// fallback either way. Reads the display's window list at each call.
HWND FindApplicationWindow(const std::string& name, bool wildcards) {
    HWND found = wildcards ? WildcardFindWindow(name.c_str()) : kNoWindow;
    return found != kNoWindow ? found : FindWindowByExactTitle(name);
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

bool CApplicationTrigger::Condition() const {
    if (m_strApplicationName.empty()) return false;
    const HWND window = FindApplicationWindow(m_strApplicationName, m_bAllowWildcards != 0);
    switch (m_nOperation) {
        case opRunning:
            return window != kNoWindow;
        case opNotRunning:
            return window == kNoWindow;
        case opResponding:
        case opNotResponding: {
            if (window == kNoWindow) return false;
            const platform::WindowAnswer answer = platform::PingWindow(window, kAnswerLimit);
            if (answer == platform::WindowAnswer::NoWindow) return false;
            return (answer == platform::WindowAnswer::Answered) == (m_nOperation == opResponding);
        }
        default:
            return false;
    }
}

bool CApplicationTrigger::CheckTrigger() {
    const bool holds = Condition();
    const bool changed = m_nLastState != (holds ? 1 : 0);
    m_nLastState = holds ? 1 : 0;
    return holds && changed;
}

void CApplicationTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTimedTrigger::classCBaseTimedTrigger);
    CBaseTimedTrigger::Serialize(ar);
    ar.Version(2);
    ar.String(m_strApplicationName);
    ar.Int(m_nOperation);
    if (ar.GetObjectSchema(classCApplicationTrigger) > 1) ar.Int(m_bAllowWildcards);
}
