// A macro runs the same with its parsed lines kept as with every line parsed
// afresh each time it runs: the same variables, exit code, errors and logs.
// Each input runs twice from the same start (variables, list, logs cleared)
// and any difference aborts.
//
// Commands that reach outside the engine are inert (inert_commands.h), and
// so is Random, whose answers would differ between the two runs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/dispatch.h"
#include "common/profile.h"
#include "engine/catalogue.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"
#include "inert_commands.h"
#include "platform/atomic_file.h"

namespace {

constexpr std::size_t kMaxLines = 48;
constexpr std::uint64_t kMaxCommands = 5000;
const char* const kLogs[] = {"/common-error.log", "/error.log", "/event.log", "/trace.log"};

std::string g_dir;

// Log lines start with a time stamp, and the trace ends with the run's
// milliseconds: the digits are left out of the comparison.
std::string LogsWithoutDigits() {
    std::string all;
    for (const char* log : kLogs) {
        std::string text;
        (void)platform::ReadWholeFile(g_dir + log, text);
        for (const char c : text)
            if (c < '0' || c > '9') all += c;
        all += '\f';
    }
    return all;
}

struct Outcome {
    COVEngine::VariableMap variables;
    std::uint32_t exitCode = 0;
    std::uint32_t stoppingError = 0;
    int errorLine = 0;
    std::size_t frames = 0;
    std::string logs;

    bool operator==(const Outcome&) const = default;
};

Outcome RunOnce(const std::vector<std::string>& lines, bool keep, int stopOnError) {
    for (const char* log : kLogs) (void)::truncate((g_dir + log).c_str(), 0);
    COVEngine::ClearVariables();
    COVEngine::ClearInternalList();
    COVEngine::SetExitCode(0);
    COVEngine::SetTraceMode(0);
    CMacro::SetKeepParsedLines(keep);
    CMacro::SetExecutionLimit(kMaxCommands);
    Outcome outcome;
    {
        CMacro macro(lines);
        macro.RunMacro(stopOnError, 0);
        outcome.stoppingError = macro.GetStoppingError();
        outcome.errorLine = macro.GetErrorLine();
        outcome.frames = macro.GetFrameDepth();
    }
    CMacro::SetKeepParsedLines(true);
    CMacro::ClearStopRequest();
    outcome.variables = COVEngine::Variables();
    outcome.exitCode = COVEngine::GetExitCode();
    outcome.logs = LogsWithoutDigits();
    return outcome;
}

std::vector<std::string> SplitLines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size && lines.size() <= kMaxLines; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    if (lines.size() > kMaxLines) lines.pop_back();
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char dir[] = "/tmp/vesk-fuzz-cache-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    g_dir = dir;
    setenv("XDG_CONFIG_HOME", dir, 1);
    setenv("ORVANDEL_MACHINE_DIR", dir, 1);
    WriteProfileInt("System", "StepDelay", 0);
    WriteProfileString("System", "ErrorLog", g_dir + kLogs[0]);
    COVEngine::SetErrorFile(g_dir + kLogs[1]);
    COVEngine::SetEventFile(g_dir + kLogs[2]);
    COVEngine::SetTraceFile(g_dir + kLogs[3]);
    fuzzsupport::MakeOutsideCommandsInert(fuzzsupport::RandomCommand::kInert);
    CMacro::SetMaxDelay(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines = SplitLines(data, size);
    const int stopOnError = static_cast<int>(size & 1);
    const Outcome kept = RunOnce(lines, true, stopOnError);
    const Outcome fresh = RunOnce(lines, false, stopOnError);
    if (!(kept == fresh)) {
        std::fprintf(stderr,
                     "kept and fresh parses differ: exit %u/%u, error %u/%u line %d/%d, "
                     "frames %zu/%zu, variables %zu/%zu, logs %s\n",
                     kept.exitCode, fresh.exitCode, kept.stoppingError, fresh.stoppingError,
                     kept.errorLine, fresh.errorLine, kept.frames, fresh.frames,
                     kept.variables.size(), fresh.variables.size(),
                     kept.logs == fresh.logs ? "same" : "differ");
        std::abort();
    }
    return 0;
}
