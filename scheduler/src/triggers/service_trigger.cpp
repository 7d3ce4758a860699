/*
 * Decides whether a systemd unit is running or not running, as the trigger's operation asks, and
 * fires on the edge into that state. IsTriggered polls without blocking and keeps asking again
 * while the shared UnitWatch answer is pending, skipping the check interval. CheckTrigger waits
 * for an answer. Both find the unit through UnitToWatch and pass each answer through Answer and
 * Conclude, which keep m_nLastState and m_nLastChanges from one call to the next.
 */
#include "scheduler/triggers/service_trigger.h"

#include <optional>

#include "common/service_state.h"
#include "common/unit_watch.h"

VESK_IMPLEMENT_SERIAL(CServiceTrigger, CBaseTimedTrigger, 2);

// Returns true with the unit name. Otherwise it returns false with fires already set; those paths
// still go through Conclude, so the remembered state and change count are updated as for any other
// look.
bool CServiceTrigger::UnitToWatch(std::string& unit, bool& fires) {
    fires = false;
    const std::string service = TranslateString(m_strServiceName, false);
    if (service.empty()) {
        // Never true, whichever the operation.
        fires = Conclude({});
        return false;
    }
    // systemd answers for this machine only.
    if (!IsLocalComputer(TranslateString(m_strMachineName, false))) {
        LogError("Error openning SCM in service trigger");
        fires = Conclude({});
        return false;
    }
    const std::optional<std::string> name = SystemdUnitName(service);
    if (!name) {
        LogError("Error opening service " + m_strServiceName);
        fires = Conclude({});
        return false;
    }
    unit = *name;
    return true;
}

// The edge rule, on the state the watch keeps: also fires when the state
// went away and came back since the last check, which a check alone could
// not have seen.
bool CServiceTrigger::Conclude(const sysbus::UnitLook& look) {
    const bool known = look.status == sysbus::UnitLook::Status::kKnown;
    const bool holds = known && (m_nOperation == kNotRunning ? !look.running : look.running);
    // For example, after a check that held with changes 3, a check that holds with changes 5 fires
    // again, while one that holds with changes 3 does not.
    const bool cameBack = m_nLastState == 1 && m_nLastChanges != look.changes;
    const bool fires = holds && (m_nLastState != 1 || cameBack);
    m_nLastState = holds ? 1 : 0;
    m_nLastChanges = look.changes;
    return fires;
}

bool CServiceTrigger::Answer(const sysbus::UnitLook& look) {
    // A pending answer leaves the remembered state untouched and sets m_bWaiting, so the next
    // IsTriggered asks again whatever the interval.
    if (look.status == sysbus::UnitLook::Status::kPending) {
        m_bWaiting = true;
        return false;
    }
    m_bWaiting = false;
    if (look.status == sysbus::UnitLook::Status::kFailed)
        LogError("Error opening service " + m_strServiceName + " (" + look.problem + ")");
    return Conclude(look);
}

bool CServiceTrigger::IsTriggered() {
    // While waiting, IsTimeToCheckTrigger is not called, so m_LastCheckTime keeps the time of the
    // check that started the wait.
    if (!m_bWaiting && !IsTimeToCheckTrigger()) return false;
    std::string unit;
    bool fires = false;
    if (!UnitToWatch(unit, fires)) {
        m_bWaiting = false;
        return fires;
    }
    return Answer(sysbus::UnitWatch::Shared().Look(unit));
}

bool CServiceTrigger::CheckTrigger() {
    std::string unit;
    bool fires = false;
    if (!UnitToWatch(unit, fires)) return fires;
    const sysbus::UnitLook look = sysbus::UnitWatch::Shared().LookAndWait(unit);
    // After waiting, a still-pending answer counts as a failed look: it is logged and concluded as
    // not holding, which also clears m_bWaiting.
    if (look.status == sysbus::UnitLook::Status::kPending) {
        LogError("Error opening service " + m_strServiceName + " (systemd did not answer)");
        m_bWaiting = false;
        sysbus::UnitLook failed;
        failed.status = sysbus::UnitLook::Status::kFailed;
        return Conclude(failed);
    }
    return Answer(look);
}

void CServiceTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTimedTrigger::classCBaseTimedTrigger);
    CBaseTimedTrigger::Serialize(ar);
    ar.Version(2);
    ar.String(m_strServiceName);
    ar.String(m_strMachineName);
    ar.Int(m_nOperation);
    // Schema 1 archives end after the operation; the display name is read or written only for
    // later schemas, and the field order must match on both sides.
    if (ar.GetObjectSchema(classCServiceTrigger) > 1) ar.String(m_strServiceDisplayName);
}
