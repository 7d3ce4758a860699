// The run of a macro: stepping through the lines, error handling, tracing,
// the step delay and the waits.
#include <sys/wait.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "common/logging.h"
#include "common/profile.h"
#include "dialogs/dialog_pump.h"
#include "engine/dialog_host.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"
#include "runner/line_plan.h"

int CMacro::s_runDepth = 0;
std::uint32_t CMacro::s_lastStoppingError = 0;
bool CMacro::s_unattended = false;
std::uint32_t CMacro::s_maxDelayMs = 0xFFFFFFFFu;
std::uint64_t CMacro::s_nExecutions = 0;
std::uint64_t CMacro::s_nExecutionLimit = 0;
bool CMacro::s_keepParsedLines = true;

namespace {

using Clock = std::chrono::steady_clock;

// At step delay 0 the events are handled at most this often: a precise
// clock read a step would cost more than the step itself.
constexpr long long kEventPumpIntervalNs = 10'000'000;
// Even the coarse clock is read only every few steps.
constexpr unsigned kStepsPerClockRead = 4;

// A clock that is cheap to read (a few milliseconds coarse), in nanoseconds.
long long CoarseNowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string FileNameAndExtension(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Counts the macros running inside one another. The outermost run's end
// ends any impersonation it left on.
class RunDepthGuard {
  public:
    explicit RunDepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~RunDepthGuard() {
        if (--m_depth == 0 && COVEngine::IsImpersonationActive()) COVEngine::ImpersonateOff();
    }
    RunDepthGuard(const RunDepthGuard&) = delete;
    RunDepthGuard& operator=(const RunDepthGuard&) = delete;

  private:
    int& m_depth;
};

}  // namespace

void CMacro::TraceStep() {
    const std::string& line = m_aLines[static_cast<size_t>(m_nCurrentLine)];
    const size_t start = line.find_first_not_of(" \t\r\n\v\f");
    const char* text = start == std::string::npos ? "" : line.c_str() + start;
    const std::string blanks(m_aFrames.size(), ' ');
    COVEngine::OVLogTrace("%03d [%4d] %s %s", m_nCurrentLine + 1,
                          static_cast<int>(m_aFrames.size()), blanks.c_str(), text);
}

// The error log and standard error get the code's text and, when known,
// what went wrong in words. Nobody waits for an unattended run: it ends
// there; a run started from the editor shows the box as well.
void CMacro::ReportUnhandledError() {
    const std::string text = GetMacroErrorText(m_dwLastError);
    const std::string message = "Error " + std::to_string(m_dwLastError) +
                                " at line: " + std::to_string(m_nCurrentLine + 1) + "\r\n" + text;
    const std::string logged = m_sErrorDetail.empty() ? message : message + "\r\n" + m_sErrorDetail;
    LogError(logged);
    m_dwStoppingError = m_dwLastError;
    s_lastStoppingError = m_dwLastError;
    if (s_unattended) {
        std::fprintf(stderr, "%s: error %u at line %d: %s%s%s\n", m_sFileName.c_str(),
                     m_dwLastError, m_nCurrentLine + 1, text.c_str(),
                     m_sErrorDetail.empty() ? "" : ": ", m_sErrorDetail.c_str());
        return;
    }
    GetLoadedDialogHost().Beep(kMbIconExclamation);
    MessageBoxRequest box;
    box.text = message;
    box.caption = m_sCaption;
    box.icon = kMbIconStop;
    GetDialogHost().MessageBox(box);
}

int CMacro::RunMacro(int stopOnError, int /*ignored*/) {
    RunDepthGuard depthGuard(s_runDepth);
    m_bStop = 0;
    m_dwLastError = 0;
    m_nErrorLine = -1;
    m_bOk = 1;
    m_dwStoppingError = 0;
    const Clock::time_point start = Clock::now();
    unsigned long long steps = 0;
    COVEngine::SetStepDelay(GetProfileInt("System", "StepDelay", 10));

    // The trace names the macro whatever the trace mode; tracing then stays
    // off until TraceOn, except in a nested macro, which keeps its caller's.
    // Each block is one append (one open and lock of the log, not one a line),
    // and so also stays whole among the lines of other processes.
    COVEngine::SetTraceMode(1);
    COVEngine::OVLogTrace("\r\n%s\r\nStep delay: %u", m_sFileName.c_str(),
                          COVEngine::GetStepDelay());
    COVEngine::SetTraceMode(m_bInheritTrace >= 0 ? m_bInheritTrace : 0);

    const bool showIcon = s_runDepth == 1;
    if (showIcon) ScheduleStopIcon("Stop macro " + FileNameAndExtension(m_sFileName));

    for (m_nCurrentLine = 0; m_nCurrentLine < GetLineCount(); ++m_nCurrentLine) {
        ++steps;
        if (COVEngine::GetTraceMode()) TraceStep();
        const int lineNumber = m_nCurrentLine + 1;
        ExecutePlan(PlanForLine(m_nCurrentLine), 0);
        if (!m_bOk)
            COVEngine::OVLogTrace("%03d Error! %3u : %s%s%s", lineNumber, m_dwLastError,
                                  GetMacroErrorText(m_dwLastError),
                                  m_sErrorDetail.empty() ? "" : " : ", m_sErrorDetail.c_str());
        if (IsStopping()) break;
        if (!m_bOk) {
            m_nErrorLine = lineNumber;
            if (!m_sErrorLabel.empty()) {
                const int target = FindLabel(m_sErrorLabel);
                if (target >= 0) m_nCurrentLine = target;
            } else if (stopOnError) {
                m_nCurrentLine = lineNumber - 1;
                ReportUnhandledError();
                break;
            }
        }
        // No pause after the last line: nothing is left to pace.
        if (m_nCurrentLine + 1 < GetLineCount()) PaceStep();
    }

    // The end shows in the trace as the start does, whatever the mode.
    const int tracing = COVEngine::GetTraceMode();
    COVEngine::SetTraceMode(1);
    COVEngine::OVLogTrace(
        "End of file\r\nFinal IfStack:    %d\r\nFinal mSecs:      %lld\r\n"
        "Final steps:      %llu\r\nFinal delay ms:   %u",
        static_cast<int>(m_aFrames.size()), MillisecondsSince(start), steps,
        COVEngine::GetStepDelay());
    COVEngine::SetTraceMode(tracing);
    if (showIcon) RemoveStopIcon();
    return 1;
}

void CMacro::PaceStep() {
    const std::uint32_t ms = COVEngine::GetStepDelay();
    if (ms != 0 && s_maxDelayMs != 0) {
        Delay(ms);
        return;
    }
    if (++m_stepsSinceClockRead < kStepsPerClockRead) return;
    m_stepsSinceClockRead = 0;
    const long long now = CoarseNowNs();
    if (now - m_lastEventPumpNs < kEventPumpIntervalNs) return;
    m_lastEventPumpNs = now;
    PumpDialogEvents();
}

void CMacro::Delay(std::uint32_t ms) {
    if (ms > s_maxDelayMs) ms = s_maxDelayMs;
    if (ms == 0) {
        PumpDialogEvents();
        return;
    }
    const Clock::time_point start = Clock::now();
    while (MillisecondsSince(start) < static_cast<long long>(ms)) {
        if (IsStopping()) return;
        PumpDialogEvents();
        const long long left = static_cast<long long>(ms) - MillisecondsSince(start);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(left < 10 ? (left > 0 ? left : 0) : 10));
    }
}

void COVEngine::RunMacroNormal(const std::string& path, std::uint32_t* loadError,
                               std::uint32_t* stoppingError) {
    CMacro macro(path);
    if (loadError) *loadError = macro.GetLastError();
    macro.RunMacro(1, 0);
    if (stoppingError) *stoppingError = macro.GetStoppingError();
}

int CMacro::WaitForProgram(int pid, std::uint32_t ms, std::uint32_t* exitCode) {
    const Clock::time_point start = Clock::now();
    for (;;) {
        if (IsStopping()) return 0;
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            if (exitCode) *exitCode = static_cast<std::uint32_t>(code);
            return 1;
        }
        if (ended < 0) return 0;  // no such child
        if (ms != 0xFFFFFFFFu && MillisecondsSince(start) >= static_cast<long long>(ms)) return 0;
        PumpDialogEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int CMacro::WaitForWindow(const std::string& title, int seconds, int appear) {
    if (IsStopping()) return 0;
    const auto deadline = std::chrono::system_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const bool exists = COVEngine::LookupWindow(title) != 0;
        if (exists == (appear != 0)) return 1;
        if (seconds != -1 && std::chrono::system_clock::now() > deadline) return 0;
        PumpDialogEvents();
        // Slept in short steps so that a stop request ends the wait soon.
        for (int step = 0; step < 10 && !IsStopping(); ++step)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (IsStopping()) return 0;
    }
}
