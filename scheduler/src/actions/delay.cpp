/*
 * Runs a wait action. The wait is either a fixed number of seconds, or until a window or a program
 * appears or disappears, polled every kCheckIntervalMs. Results are kSuccess, kTimedOut or
 * kFailed. A time-out can also ask the owning task to abort.
 */
#include "scheduler/actions/delay.h"

#include <chrono>

#include "actions/action_window.h"
#include "common/process_mgr.h"

VESK_IMPLEMENT_SERIAL(CDelay, CBaseAction, 5);

namespace {

constexpr long long kMsPerSecond = 1000;

const char* AppearWord(int appear) {
    return appear ? "appear" : "dissappear";
}

}  // namespace

std::string CDelay::GetDescription() const {
    switch (m_nDelayType) {
        case kWindow:
            return "Wait for window \"" + m_strWindowTitle + "\" to " + AppearWord(m_bAppear);
        case kProgram:
            return "Wait for program " + m_strProgramName + " to " + AppearWord(m_bAppear);
        default:
            return "Wait for " + std::to_string(m_nDelay) + " seconds";
    }
}

std::string CDelay::GetLastResultAsString() const {
    switch (m_dwResult) {
        case kSuccess:
            return "Success";
        case kTimedOut:
            return "Timed out";
        case kNotRun:
            return "None";
        default:
            return "Error";
    }
}

// Fields added in later schemas are read only when the stored schema is newer. A schema 3 object,
// for example, reads the title, program, type, time-out and time-out action, while the wildcard
// and appear fields keep their defaults.
void CDelay::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(5);
    ar.Int(m_nDelay);
    const std::uint16_t schema = ar.GetObjectSchema(classCDelay);
    if (schema > 1) {
        ar.String(m_strWindowTitle);
        ar.String(m_strProgramName);
        ar.Int(m_nDelayType);
    }
    if (schema > 2) {
        ar.Int(m_nTimeOut);
        ar.Int(m_nTimeOutAction);
    }
    if (schema > 3) ar.Int(m_bAllowWildcards);
    if (schema > 4) ar.Int(m_bAppear);
}

// Clamps a seconds setting to 0..kMaxSeconds and logs the change; for example, -5 becomes 0.
int CDelay::Seconds(int stored, const char* what) const {
    if (stored >= 0 && stored <= kMaxSeconds) return stored;
    const int taken = stored < 0 ? 0 : kMaxSeconds;
    LogError(std::string("Wait: ") + what + " of " + std::to_string(stored) + " seconds taken as " +
             std::to_string(taken));
    return taken;
}

void CDelay::Run() {
    // m_bRunning covers the whole wait, including the failure branches.
    m_bRunning.Set(true);
    switch (m_nDelayType) {
        case kSeconds:
            WaitForSeconds();
            break;
        case kWindow: {
            const std::string title = TranslateString(m_strWindowTitle, false);
            WaitUntil(title, "window \"" + title + "\"",
                      [&] { return FindActionWindow(title, m_bAllowWildcards != 0) != kNoWindow; });
            break;
        }
        case kProgram: {
            const std::string program = TranslateString(m_strProgramName, false);
            WaitUntil(program, "program " + program,
                      [&] { return CProcessMgr().IsProgramRunning(program) != 0; });
            break;
        }
        default:
            m_dwResult = kFailed;
            LogError("Wait: no such kind of wait " + std::to_string(m_nDelayType));
            break;
    }
    m_bRunning.Set(false);
}

void CDelay::WaitForSeconds() {
    const int seconds = Seconds(m_nDelay, "a delay");
    // kMsPerSecond is a long long, so the multiplication is done in 64 bits; an abort or stop
    // gives kFailed.
    m_dwResult = Pause(seconds * kMsPerSecond) ? kSuccess : kFailed;
}

template <typename Present>
void CDelay::WaitUntil(const std::string& subject, const std::string& name, Present present) {
    using Clock = std::chrono::steady_clock;
    if (subject.empty()) {
        m_dwResult = kFailed;
        LogError("Wait for " + name + ": nothing is named to wait for");
        return;
    }
    // A time-out of 0 (or a negative value, clamped to 0) means wait with no limit, because of the
    // timeoutMs > 0 test below.
    const long long timeoutMs = Seconds(m_nTimeOut, "a time-out") * kMsPerSecond;
    const Clock::time_point start = Clock::now();
    for (;;) {
        // With appear set this waits for present() to become true; otherwise it waits for it to
        // become false.
        if (present() == (m_bAppear != 0)) {
            m_dwResult = kSuccess;
            return;
        }
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // The limit is checked only after a failed look, so a condition met exactly at the
        // deadline still counts as success.
        if (timeoutMs > 0 && waited > timeoutMs) break;
        if (!Pause(kCheckIntervalMs)) {
            m_dwResult = kFailed;
            return;
        }
    }
    m_dwResult = kTimedOut;
    LogError("Timed out waiting for " + name + " to " + AppearWord(m_bAppear));
    // Time-out action 0 aborts the rest of the task; any other value only logs the time-out.
    if (m_nTimeOutAction == 0) RequestTaskAbort();
}
