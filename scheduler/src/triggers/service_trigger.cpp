#include "scheduler/triggers/service_trigger.h"

#include "common/service_state.h"

VESK_IMPLEMENT_SERIAL(CServiceTrigger, CBaseTimedTrigger, 2);

bool CServiceTrigger::PrepareCheck(sched::OffLoopCheck::Work& work, bool& fires) {
    fires = false;
    const std::string service = TranslateString(m_strServiceName, false);
    if (service.empty()) {
        // Never true, whichever the operation.
        fires = Conclude({0, true});
        return false;
    }
    // systemd answers for this machine only.
    if (!IsLocalComputer(TranslateString(m_strMachineName, false))) {
        LogError("Error openning SCM in service trigger");
        fires = Conclude({0, true});
        return false;
    }
    work = [service] {
        const ServiceState state = QueryServiceState(service);
        return sched::CheckAnswer{state.running ? 1 : 0, !state.problem.empty()};
    };
    return true;
}

bool CServiceTrigger::Conclude(const sched::CheckAnswer& answer) {
    const bool running = answer.value != 0;
    const bool holds = !answer.failed && (m_nOperation == kNotRunning ? !running : running);
    const bool changed = m_nLastState != (holds ? 1 : 0);
    m_nLastState = holds ? 1 : 0;
    return holds && changed;
}

bool CServiceTrigger::IsTriggered() {
    sched::CheckAnswer answer;
    if (m_check.IsRunning()) {
        if (!m_check.Take(answer)) return false;
        if (answer.failed) LogError("Error opening service " + m_strServiceName);
        return Conclude(answer);
    }
    if (!IsTimeToCheckTrigger()) return false;
    sched::OffLoopCheck::Work work;
    bool fires = false;
    if (!PrepareCheck(work, fires)) return fires;
    m_check.Start(std::move(work));
    return false;
}

bool CServiceTrigger::CheckTrigger() {
    m_check.Abandon();
    sched::OffLoopCheck::Work work;
    bool fires = false;
    if (!PrepareCheck(work, fires)) return fires;
    const sched::CheckAnswer answer = work();
    if (answer.failed) LogError("Error opening service " + m_strServiceName);
    return Conclude(answer);
}

void CServiceTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTimedTrigger::classCBaseTimedTrigger);
    CBaseTimedTrigger::Serialize(ar);
    ar.Version(2);
    ar.String(m_strServiceName);
    ar.String(m_strMachineName);
    ar.Int(m_nOperation);
    if (ar.GetObjectSchema(classCServiceTrigger) > 1) ar.String(m_strServiceDisplayName);
}
