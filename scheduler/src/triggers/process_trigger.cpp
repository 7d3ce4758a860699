/*
 * Fires when a named application is running, or is not running, as CProcessMgr reports it. The
 * result passes with m_nLastState through sched::ApplyEdgeRule.
 */
#include "scheduler/triggers/process_trigger.h"

#include "common/process_mgr.h"
#include "scheduler/triggers/edge_state.h"

VESK_IMPLEMENT_SERIAL(CProcessTrigger, CBaseTimedTrigger, 1);

std::string CProcessTrigger::GetNextRunTimeAsString() const {
    return m_nOperation == opNotRunning ? "Application not running" : "Application running";
}

bool CProcessTrigger::CheckTrigger() {
    bool holds = false;
    // An unknown operation is logged and holds false.
    if (m_nOperation != opRunning && m_nOperation != opNotRunning) {
        LogError("Invalid process trigger operation");
    } else {
        const std::string name = TranslateString(m_strApplicationName, false);
        // An empty name holds false for both operations, including not running.
        if (!name.empty()) {
            const bool running = CProcessMgr().IsProgramRunning(name) != 0;
            holds = m_nOperation == opRunning ? running : !running;
        }
    }
    return sched::ApplyEdgeRule(holds, m_nLastState);
}

void CProcessTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTimedTrigger::classCBaseTimedTrigger);
    CBaseTimedTrigger::Serialize(ar);
    ar.Version(1);
    ar.String(m_strApplicationName);
    ar.Int(m_nOperation);
    // m_nLastState is not stored, so loading resets it.
    if (ar.IsLoading()) m_nLastState = -1;
}
