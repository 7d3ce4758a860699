#include "scheduler/triggers/event_triggers.h"

#include <mutex>
#include <utility>

#include "scheduler/tasks/scheduler.h"

VESK_IMPLEMENT_SERIAL(CIdleTrigger, CBaseTrigger, 1);
VESK_IMPLEMENT_SERIAL(CStartupTrigger, CBaseTrigger, 1);
VESK_IMPLEMENT_SERIAL(CExitCodeTrigger, CBaseTimedTrigger, 1);

namespace sched {
namespace {

std::mutex g_idleLock;
IdleFunction g_idleSource;

bool ReadIdleTicks(std::uint32_t& lastInput, std::uint32_t& now) {
    IdleFunction source;
    {
        std::lock_guard<std::mutex> guard(g_idleLock);
        source = g_idleSource;
    }
    return source && source(lastInput, now);
}

}  // namespace

ScopedIdleSource::ScopedIdleSource(IdleFunction source) {
    std::lock_guard<std::mutex> guard(g_idleLock);
    m_previous = std::exchange(g_idleSource, std::move(source));
}

ScopedIdleSource::~ScopedIdleSource() {
    std::lock_guard<std::mutex> guard(g_idleLock);
    g_idleSource = std::move(m_previous);
}

}  // namespace sched

// ---------------------------------------------------------------- idle

bool CIdleTrigger::IsTriggered() {
    std::uint32_t lastInput = 0;
    std::uint32_t now = 0;
    if (!sched::ReadIdleTicks(lastInput, now)) return false;
    const std::uint32_t idleSeconds = (now - lastInput) / 1000;
    if (m_nIdleSeconds < 0 || idleSeconds < static_cast<std::uint32_t>(m_nIdleSeconds))
        return false;
    if (m_bNoted && m_dwNotedInput == lastInput) return false;
    m_bNoted = true;
    m_dwNotedInput = lastInput;
    return true;
}

void CIdleTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTrigger::classCBaseTrigger);
    CBaseTrigger::Serialize(ar);
    ar.Version(1);
    ar.Int(m_nIdleSeconds);
}

// ---------------------------------------------------------------- startup

bool CStartupTrigger::IsTriggered() {
    const CTask* task = GetTask();
    if (task == nullptr) {
        LogError("Invalid task pointer in startup trigger");
        return false;
    }
    const CScheduler* scheduler = task->GetScheduler();
    if (scheduler == nullptr) {
        LogError("Invalid scheduler pointer in startup trigger");
        return false;
    }
    return scheduler->IsStartup() != 0;
}

void CStartupTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTrigger::classCBaseTrigger);
    CBaseTrigger::Serialize(ar);
    ar.Version(1);
}

// ---------------------------------------------------------------- exit code

CExitCodeTrigger::CExitCodeTrigger() : m_pProgram(std::make_unique<CRunProgram>()) {
    SetCheckInterval(COleDateTimeSpan(0, 0, 1, 0));
}

CExitCodeTrigger::CExitCodeTrigger(const CExitCodeTrigger& other)
    : CBaseTimedTrigger(other),
      m_nOperator(other.m_nOperator),
      m_dwExitCode(other.m_dwExitCode),
      m_bRequireToggle(other.m_bRequireToggle) {
    SetProgram(*other.m_pProgram);
}

CExitCodeTrigger& CExitCodeTrigger::operator=(const CExitCodeTrigger& other) {
    if (this == &other) return *this;
    CBaseTimedTrigger::operator=(other);
    m_nOperator = other.m_nOperator;
    m_dwExitCode = other.m_dwExitCode;
    m_bRequireToggle = other.m_bRequireToggle;
    SetProgram(*other.m_pProgram);
    return *this;
}

void CExitCodeTrigger::SetProgram(const CRunProgram& program) {
    std::unique_ptr<CBaseAction> copy = program.Clone();
    m_pProgram.reset(static_cast<CRunProgram*>(copy.release()));
}

std::string CExitCodeTrigger::GetNextRunTimeAsString() const {
    const std::string code = std::to_string(m_dwExitCode);
    switch (m_nOperator) {
        case opGreaterThan:
            return "Exit code greater than " + code;
        case opLessThan:
            return "Exit code less than " + code;
        default:
            return "Exit code equal " + code;
    }
}

bool CExitCodeTrigger::CheckTrigger() {
    if (m_pProgram->GetCommandLine().empty()) return false;
    // Runs the program and waits for it (the check blocks the polling thread,
    // as it always has); a program that cannot start gives a false condition.
    m_pProgram->SetSuspend(1);
    m_pProgram->Run();
    bool started = m_pProgram->GetLastResult() != CRunProgram::kStartFailure;
    while (started && m_pProgram->IsSuspended()) {
    }
    const std::uint32_t code = m_pProgram->GetLastResult();
    bool holds = false;
    if (started) {
        switch (m_nOperator) {
            case opGreaterThan: holds = code > m_dwExitCode; break;
            case opLessThan: holds = code < m_dwExitCode; break;
            default: holds = code == m_dwExitCode; break;
        }
    }
    // With RequireToggle the trigger fires when the condition becomes true;
    // without it, at every check on which it holds.
    const bool changed = m_nLastState != (holds ? 1 : 0);
    m_nLastState = holds ? 1 : 0;
    return holds && (changed || !m_bRequireToggle);
}

void CExitCodeTrigger::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseTimedTrigger::classCBaseTimedTrigger);
    CBaseTimedTrigger::Serialize(ar);
    ar.Version(1);
    ar.Int(m_nOperator);
    ar.UInt(m_dwExitCode);
    ar.Int(m_bRequireToggle);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pProgram.get());
        return;
    }
    std::unique_ptr<CRunProgram> program =
        ar.ReadObjectAs<CRunProgram>(CRunProgram::classCRunProgram, false);
    if (program) m_pProgram = std::move(program);
}
