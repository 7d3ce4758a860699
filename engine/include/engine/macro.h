#pragma once
// CMacro: one macro (its lines) and the runner that steps through them,
// with the control flow that acts on the run: labels, GoTo, GoSub/Return,
// block If/ElseIf/Else/EndIf, block While/EndWhile/Break/Continue, OnError,
// ExitMacro and nested RunMacro.
//
// Execute runs one line: syntax check, variable replacement, dispatch to the
// command's family (see src/commands/), and the "!" inversion. Parse results
// are kept per line, since lines never change during a run; variables are
// still replaced each time a line runs.
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/stop_request.h"

struct LinePlan;
class CMacroCommand;

// What a command family keeps for one macro between its lines (the directory
// search, say): made on first use, destroyed with the macro.
struct MacroFamilyState {
    virtual ~MacroFamilyState() = default;
};

enum MacroFrameType : int { kFrameIf = 1, kFrameGoSub = 2, kFrameWhile = 3 };

struct MacroFrame {
    int type;
    int line;
    int handled;
};

// Limits that keep hostile macros from exhausting the stack.
inline constexpr std::size_t kMaxOpenFrames = 50;
inline constexpr int kMaxMacroNesting = 16;
// Larger macro files are refused with error 105 (no macro comes near).
inline constexpr std::uintmax_t kMaxMacroBytes = 64u << 20;
inline constexpr std::size_t kMaxMacroLines = 1u << 20;

// The text of a macro error code ("Label not found"); empty when unknown.
const char* GetMacroErrorText(std::uint32_t code);

class CMacro {
  public:
    explicit CMacro(const std::string& fileName);
    explicit CMacro(const std::vector<std::string>& lines);
    ~CMacro();
    CMacro(const CMacro&) = delete;
    CMacro& operator=(const CMacro&) = delete;

    void SetFileName(const std::string& name) { m_sFileName = name; }
    const std::string& GetFileName() const { return m_sFileName; }
    void GetCommandArray(std::vector<std::string>& out) const { out = m_aLines; }
    std::uint32_t GetLastError() const { return m_dwLastError; }
    void SetCaption(const std::string& text);
    const std::string& GetCaption() const { return m_sCaption; }
    void SetErrorLabel(const std::string& label) { m_sErrorLabel = label; }
    const std::string& GetErrorLabel() const { return m_sErrorLabel; }

    // Runs the macro from line 0; returns 1.
    int RunMacro(int stopOnError, int ignored = 0);
    // Runs one line; the command's logical result.
    int Execute(std::string_view line);

    int FindLabel(std::string_view name);
    int FindMatchingEndIf(int start);
    int FindMatchingEndWhile(int start);
    int FindNextControlStatement(int line);

    void PushFrame(int type, int line);
    int PopFrame(int type, int* line);
    void PopLastFrame();
    int ThisFrame() const;
    void HandleFrame();
    int IsIfFrameHandled() const;
    int GetLastFrameWhile() const;
    int IsLineInCurrentCallFrame(int line);
    std::size_t GetFrameDepth() const { return m_aFrames.size(); }
    const std::vector<MacroFrame>& GetFrames() const { return m_aFrames; }

    // Waits ms milliseconds in 10 ms steps, handling events; ends early when
    // the macro is stopped.
    void Delay(std::uint32_t ms);
    // Waits for a child process of this program to end, at most ms
    // milliseconds (0xFFFFFFFF: no limit), handling events; 1 with its exit
    // code (128 + signal when a signal ended it) when it ended, 0 on time-out
    // or when the macro is stopped.
    int WaitForProgram(int pid, std::uint32_t ms, std::uint32_t* exitCode);
    // Waits until the window with that title exists (appear non-zero) or no
    // longer exists, at most `seconds` (-1: no limit), looking every 100 ms;
    // 1 when it did, 0 on time-out or when the macro is stopped.
    int WaitForWindow(const std::string& title, int seconds, int appear);

    // The state that commands read and write.
    int IsOk() const { return m_bOk; }
    void SetOk(int ok) { m_bOk = ok; }
    // An error: ok = 0 and the code; the runner reports it.
    void SetError(std::uint32_t code) {
        m_bOk = 0;
        m_dwLastError = code;
    }
    // The same with what went wrong in words ("Delay: parameter 1 is -5,
    // outside 0 to 4294967295"), which the report adds to the code's text.
    void SetError(std::uint32_t code, std::string detail) {
        SetError(code);
        m_sErrorDetail = std::move(detail);
    }
    const std::string& GetErrorDetail() const { return m_sErrorDetail; }
    // A recorded code: the line still counts as carried out.
    void RecordError(std::uint32_t code) { m_dwLastError = code; }
    int GetCurrentLine() const { return m_nCurrentLine; }
    // Makes `target` the next line to run.
    void JumpTo(int target) { m_nCurrentLine = target - 1; }
    int GetLineCount() const { return static_cast<int>(m_aLines.size()); }
    const std::string& GetLine(int index) const {
        return m_aLines[static_cast<std::size_t>(index)];
    }
    int GetErrorLine() const { return m_nErrorLine; }
    int GetLastResponse() const { return m_nLastResponse; }
    void SetLastResponse(int response) { m_nLastResponse = response; }

    void Stop() { m_bStop = 1; }
    // Set by ExitMacro, the stop icon, or a stop request to the process.
    int IsStopping() const { return m_bStop || platform::StopRequested(); }
    // Async-signal-safe: every running macro ends after its current line.
    static void RequestStopAll() { platform::RequestStop(); }
    static void ClearStopRequest() { platform::ClearStopRequest(); }
    static int IsStopRequested() { return platform::StopRequested() ? 1 : 0; }

    // The code of the unhandled error that ended the last run, or 0.
    std::uint32_t GetStoppingError() const { return m_dwStoppingError; }
    // The code of the last unhandled error that ended any macro of this
    // process, nested ones included, or 0.
    static std::uint32_t GetLastStoppingErrorOfProcess() { return s_lastStoppingError; }
    static void ClearLastStoppingErrorOfProcess() { s_lastStoppingError = 0; }
    // Unattended runs (ov /r) report an unhandled error to the error log
    // and standard error and end; otherwise a message box shows it too.
    static void SetUnattended(bool unattended) { s_unattended = unattended; }
    static bool IsUnattended() { return s_unattended; }
    // Nested RunMacro: the new macro starts with the caller's tracing.
    void InheritTracing(int on) { m_bInheritTrace = on; }
    // How many macros run inside one another at this moment.
    static int GetRunDepth() { return s_runDepth; }

    // Bounds for tests and fuzzing: every macro stops once this many commands
    // (nested ones and nested macros included) ran from now on; 0 = no
    // bound. Waits last at most maxDelayMs.
    static void SetExecutionLimit(std::uint64_t commands) {
        s_nExecutions = 0;
        s_nExecutionLimit = commands;
    }
    static void SetMaxDelay(std::uint32_t maxDelayMs) { s_maxDelayMs = maxDelayMs; }
    // For comparing: off, every line is parsed afresh each time it runs (and
    // its variables looked up afresh), as if nothing were kept.
    static void SetKeepParsedLines(bool keep) { s_keepParsedLines = keep; }

    // For command families: their state for this macro, by type.
    template <typename State>
    State& FamilyState() {
        auto& slot = m_familyStates[std::type_index(typeid(State))];
        if (!slot) slot = std::make_unique<State>();
        return static_cast<State&>(*slot);
    }

    // For command families: runs a parsed line at a nesting depth.
    int ExecutePlan(const LinePlan& plan, int depth);
    int ExecuteText(std::string_view line, int depth);
    const LinePlan& NestedPlan(const LinePlan& plan, int n, int depth);

  private:
    void LoadFile();
    void ClassifyLines();
    // The line that closes the block opened at `start` (line kinds of the
    // block scans), or -1.
    int FindMatchingEnd(int start, unsigned char opens, unsigned char closes);
    const LinePlan& PlanForLine(int index);
    const LinePlan& FreshPlan(std::string_view line);
    CMacroCommand& CommandAtDepth(int depth);
    int CheckPlan(const LinePlan& plan, int depth, CMacroCommand* bound);
    void ReportUnhandledError();
    // Logs a hint for a line that is valid but likely not what was meant.
    void HintAboutLine(int index, const LinePlan& plan);
    void TraceStep();
    // The pause between two lines: the step delay, or at delay 0 only a
    // look at the events now and then.
    void PaceStep();

    std::vector<std::string> m_aLines;
    std::string m_sFileName;
    std::string m_sCaption;
    std::string m_sErrorLabel;
    int m_nCurrentLine = 0;
    int m_bOk = 1;
    std::uint32_t m_dwLastError = 0;
    std::string m_sErrorDetail;
    int m_bStop = 0;
    int m_nErrorLine = -1;
    int m_nLastResponse = 0;
    std::uint32_t m_dwStoppingError = 0;
    int m_bInheritTrace = -1;
    std::vector<MacroFrame> m_aFrames;
    // When Delay(0) last handled events (coarse clock, nanoseconds).
    long long m_lastEventPumpNs = 0;
    unsigned m_stepsSinceClockRead = 0;

    // Caches of what never changes during a run.
    std::vector<std::unique_ptr<LinePlan>> m_aPlans;
    std::unordered_map<std::string, std::unique_ptr<LinePlan>> m_dynamicPlans;
    std::vector<unsigned char> m_aLineKinds;
    std::unordered_map<std::string, int> m_labels;
    bool m_bLabelsIndexed = false;
    std::vector<std::unique_ptr<CMacroCommand>> m_commandPool;
    // With SetKeepParsedLines(false): the fresh parses of this run, kept
    // until the macro ends since a line may still be running.
    std::vector<std::unique_ptr<LinePlan>> m_freshPlans;
    std::unordered_map<std::type_index, std::unique_ptr<MacroFamilyState>> m_familyStates;

    static int s_runDepth;
    static std::uint32_t s_lastStoppingError;
    static bool s_unattended;
    static std::uint32_t s_maxDelayMs;
    static std::uint64_t s_nExecutions;
    static std::uint64_t s_nExecutionLimit;
    static bool s_keepParsedLines;
};
