// The interpreter's speed at step delay 0: runs a macro (by default a loop
// of a million passes: block While, a comparison, an increment) and prints
// "<lines per second> <lines> <seconds> <nanoseconds per pass>".
//
// Usage: bench_macro_loop [macro file lines-per-pass]. The macro counts its
// passes in %I; lines-per-pass is how many lines one pass runs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/profile.h"
#include "engine/macro.h"
#include "engine/macro_line.h"
#include "engine/ov_engine.h"

namespace {

// While, Increment and EndWhile.
constexpr double kSimpleLoopLinesPerPass = 3;
constexpr double kNanosecondsPerSecond = 1e9;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 1 && argc != 3) {
        std::fprintf(stderr, "usage: %s [macro-file lines-per-pass]\n", argv[0]);
        return 2;
    }
    std::vector<std::string> lines{"PutVar(%I,0)", "While(LessThan(%I,1000000))", "Increment(%I)",
                                   "EndWhile"};
    const double linesPerPass = argc == 3 ? std::atof(argv[2]) : kSimpleLoopLinesPerPass;
    CMacro::SetMaxDelay(0);
    COVEngine::SetTraceFile("/dev/null");
    // The runner reads its step delay from the settings; run with 0.
    WriteProfileInt("System", "StepDelay", 0);

    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<CMacro> macro = argc == 3 ? std::make_unique<CMacro>(std::string(argv[1]))
                                              : std::make_unique<CMacro>(lines);
    macro->RunMacro(1, 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::string name = "%I";
    const double passes = static_cast<double>(Atoi64Like(COVEngine::GetVariable(name)));
    // The lines before the loop and its last While are left out: a few.
    const double executed = passes * linesPerPass;
    std::printf("%.0f %.0f %.4f %.1f\n", executed / seconds, executed, seconds,
                passes > 0 ? seconds * kNanosecondsPerSecond / passes : 0.0);
    return macro->GetStoppingError() == 0 && passes > 0 ? 0 : 1;
}
