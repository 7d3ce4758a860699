// The interpreter's speed at step delay 0: runs a macro file (by default a
// loop of a million passes: block While, a comparison, an increment) and
// prints "<lines per second> <lines> <seconds>".
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/profile.h"
#include "engine/macro.h"
#include "engine/macro_line.h"
#include "engine/ov_engine.h"

int main(int argc, char** argv) {
    std::vector<std::string> lines{"PutVar(%I,0)", "While(LessThan(%I,1000000))", "Increment(%I)",
                                   "EndWhile"};
    CMacro::SetMaxDelay(0);
    COVEngine::SetTraceFile("/dev/null");
    // The runner reads its step delay from the settings; run with 0.
    WriteProfileInt("System", "StepDelay", 0);

    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<CMacro> macro =
        argc > 1 ? std::make_unique<CMacro>(std::string(argv[1])) : std::make_unique<CMacro>(lines);
    macro->RunMacro(1, 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::string name = "%I";
    const double passes = static_cast<double>(Atoi64Like(COVEngine::GetVariable(name)));
    // Each pass runs While, Increment and EndWhile; the last While runs once more.
    const double executed = 1 + passes * 3 + 1;
    std::printf("%.0f %.0f %.4f\n", executed / seconds, executed, seconds);
    return macro->GetStoppingError() == 0 ? 0 : 1;
}
