// Whole macros from hostile files: run with a bound on executed commands
// and without waits; any outcome is fine but a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/profile.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char dir[] = "/tmp/vesk-fuzz-run-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    setenv("XDG_CONFIG_HOME", dir, 1);
    setenv("ORVANDEL_MACHINE_DIR", dir, 1);
    WriteProfileInt("System", "StepDelay", 0);
    WriteProfileString("System", "ErrorLog", "/dev/null");
    COVEngine::SetErrorFile("/dev/null");
    COVEngine::SetEventFile("/dev/null");
    COVEngine::SetTraceFile("/dev/null");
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
