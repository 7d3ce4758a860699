#include "scheduler/actions/script_action.h"

VESK_IMPLEMENT_SERIAL(CScriptAction, CBaseAction, 1);

CScriptAction::CScriptAction(const CScriptAction& other)
    : CBaseAction(other), m_strScript(other.m_strScript) {}

CScriptAction& CScriptAction::operator=(const CScriptAction& other) {
    if (this != &other) {
        CBaseAction::operator=(other);
        m_strScript = other.m_strScript;
    }
    return *this;
}

std::string CScriptAction::GetLastResultAsString() const {
    return m_dwResult == kNotRun ? "None" : kNoScriptHost;
}

void CScriptAction::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(1);
    ar.String(m_strScript);
}

void CScriptAction::Run() {
    // The error code is the one a missing script component gives ("class not
    // registered"), so that logs read the same as where it is missing.
    m_dwResult = kNotRunnable;
    LogError(kNoScriptHost);
}
