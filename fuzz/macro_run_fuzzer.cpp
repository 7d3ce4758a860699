// Whole macros from hostile files: run with a bound on executed commands
// and without waits; any outcome is fine but a crash, a hang or a leak.
// Commands that reach outside the engine are inert (inert_commands.h).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/dispatch.h"
#include "common/profile.h"
#include "engine/catalogue.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"
#include "inert_commands.h"

namespace {

std::string g_dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char dir[] = "/tmp/vesk-fuzz-run-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    g_dir = dir;
    setenv("XDG_CONFIG_HOME", dir, 1);
    setenv("ORVANDEL_MACHINE_DIR", dir, 1);
    WriteProfileInt("System", "StepDelay", 0);
    const std::string base(dir);
    WriteProfileString("System", "ErrorLog", base + "/common-error.log");
    COVEngine::SetErrorFile(base + "/error.log");
    COVEngine::SetEventFile(base + "/event.log");
    COVEngine::SetTraceFile(base + "/trace.log");
    fuzzsupport::MakeOutsideCommandsInert(fuzzsupport::RandomCommand::kRunsForReal);
    CMacro::SetMaxDelay(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < size && lines.size() < 64; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    lines.push_back(current);
    // A traced run writes a line per step: the logs would fill the disk over
    // a long fuzzing session.
    for (const char* log : {"/common-error.log", "/error.log", "/event.log", "/trace.log"})
        (void)::truncate((g_dir + log).c_str(), 0);
    COVEngine::ClearVariables();
    CMacro::SetExecutionLimit(20000);
    {
        CMacro macro(lines);
        macro.RunMacro(static_cast<int>(size & 1), 0);
        if (macro.GetFrameDepth() > kMaxOpenFrames + 1) std::abort();
    }
    if (CMacro::GetRunDepth() != 0) std::abort();
    CMacro::ClearStopRequest();
    return 0;
}
