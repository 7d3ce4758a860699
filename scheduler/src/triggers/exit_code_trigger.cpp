/*
 * Runs a configured program as the trigger's test and fires when its exit code is greater than,
 * less than or equal to a reference. IsTriggered starts the program when the check interval is due
 * and polls it without waiting on later visits, while CheckTrigger runs it to the end in place.
 * StartCheck, PollCheck and Conclude share m_bCheckRunning, the start time and the time limit.
 * CancelCheck kills a running program and is called before the program is replaced or the trigger
 * destroyed.
 */
#include "platform/stop_request.h"
#include "scheduler/tasks/task.h"
#include "scheduler/triggers/event_triggers.h"

VESK_IMPLEMENT_SERIAL(CExitCodeTrigger, CBaseTimedTrigger, 1);

namespace {

// This is the wait per poll in CheckTrigger, so a stop request or task abort is seen within about
// this long.
constexpr int kCheckPollMs = 100;

}  // namespace

CExitCodeTrigger::CExitCodeTrigger() : m_pProgram(std::make_unique<CRunProgram>()) {
    SetCheckInterval(COleDateTimeSpan(0, 0, 1, 0));
}

CExitCodeTrigger::~CExitCodeTrigger() {
    CancelCheck();
}

CExitCodeTrigger::CExitCodeTrigger(const CExitCodeTrigger& other)
    : CBaseTimedTrigger(other),
      m_nOperator(other.m_nOperator),
      m_dwExitCode(other.m_dwExitCode),
      m_bRequireToggle(other.m_bRequireToggle) {
    // Clones the program so the two triggers never share one CRunProgram.
    SetProgram(*other.m_pProgram);
}

CExitCodeTrigger& CExitCodeTrigger::operator=(const CExitCodeTrigger& other) {
    if (this == &other) return *this;
    // Kills this trigger's own running check before its settings and program are replaced.
    CancelCheck();
    CBaseTimedTrigger::operator=(other);
    m_nOperator = other.m_nOperator;
    m_dwExitCode = other.m_dwExitCode;
    m_bRequireToggle = other.m_bRequireToggle;
    SetProgram(*other.m_pProgram);
    return *this;
}

void CExitCodeTrigger::SetProgram(const CRunProgram& program) {
    CancelCheck();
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
        // Any other operator reads as equal, as in Conclude.
        default:
            return "Exit code equal " + code;
    }
}

// ---------------------------------------------------------------- the check

CExitCodeTrigger::Start CExitCodeTrigger::StartCheck() {
    // An empty command line means there is nothing to run, so the check neither fires nor changes
    // m_nLastState.
    if (m_pProgram->GetCommandLine().empty()) return Start::nothing;
    // Held with Suspend set, so that its exit code can be read.
    m_pProgram->SetSuspend(1);
    m_pProgram->Run();
    if (m_pProgram->GetLastResult() == CRunProgram::kStartFailure) return Start::failed;
    m_bCheckRunning = true;
    m_checkStart = std::chrono::steady_clock::now();
    m_nCheckLimitMs = CTask::CompleteTimeoutMs();
    return Start::started;
}

bool CExitCodeTrigger::PollCheck(int waitMs, bool& fires) {
    // When IsSuspendedFor(waitMs) is false, the run counts as finished and its exit code is
    // judged. The method returns true once the check is over, with fires set.
    if (!m_pProgram->IsSuspendedFor(waitMs)) {
        m_bCheckRunning = false;
        fires = Conclude(true);
        return true;
    }
    const int limitMs = m_nCheckLimitMs;
    if (std::chrono::steady_clock::now() - m_checkStart < std::chrono::milliseconds(limitMs))
        return false;
    // Past the time limit the program is killed and the check counts as not holding.
    CancelCheck();
    LogError("The check program " + m_pProgram->GetExecuteLine() + " did not end within " +
             std::to_string(limitMs) + " ms and was killed");
    fires = Conclude(false);
    return true;
}

bool CExitCodeTrigger::Conclude(bool ran) {
    const std::uint32_t code = m_pProgram->GetLastResult();
    bool holds = false;
    if (ran) {
        switch (m_nOperator) {
            case opGreaterThan:
                holds = code > m_dwExitCode;
                break;
            case opLessThan:
                holds = code < m_dwExitCode;
                break;
            default:
                holds = code == m_dwExitCode;
                break;
        }
    }
    // With RequireToggle the trigger fires when the condition becomes true;
    // without it, at every check on which it holds.
    const bool changed = m_nLastState != (holds ? 1 : 0);
    m_nLastState = holds ? 1 : 0;
    return holds && (changed || !m_bRequireToggle);
}

bool CExitCodeTrigger::BeginCheck(bool& fires) {
    fires = false;
    switch (StartCheck()) {
        case Start::nothing:
            return false;
        case Start::failed:
            // A program that could not start counts as not holding, so a later holding check is
            // again a change.
            fires = Conclude(false);
            return false;
        case Start::started:
            return true;
    }
    return false;
}

bool CExitCodeTrigger::IsTriggered() {
    bool fires = false;
    if (!m_bCheckRunning) {
        if (!IsTimeToCheckTrigger()) return false;
        // Returns at once when nothing started or the start failed. Otherwise the first poll does
        // not wait.
        if (!BeginCheck(fires)) return fires;
    }
    return PollCheck(0, fires) && fires;
}

bool CExitCodeTrigger::CheckTrigger() {
    CancelCheck();
    bool fires = false;
    if (!BeginCheck(fires)) return fires;
    while (!PollCheck(kCheckPollMs, fires)) {
        const CTask* task = GetTask();
        // A stop request or an aborted task kills the check and reports no firing, leaving
        // m_nLastState as it was.
        if (platform::StopRequested() || (task != nullptr && task->IsAbort())) {
            CancelCheck();
            return false;
        }
    }
    return fires;
}

void CExitCodeTrigger::CancelCheck() {
    if (!m_bCheckRunning) return;
    m_bCheckRunning = false;
    m_pProgram->Kill();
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
    // If the archive holds no program, the current one is kept rather than leaving the trigger
    // without one.
    if (program) m_pProgram = std::move(program);
}
