// vesksys TYPE FORCE: reboots, shuts down, logs off or powers off through
// logind, as the system operation action does (arguments.h). Exit code 0
// when logind took the request, 1 when it refused or could not be asked
// (the reason on standard error), 2 for a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "platform/stop_request.h"

namespace {

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
    platform::InstallStopSignals();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string error;
    const std::optional<SystemOperationRequest> request =
        ParseSystemOperationArguments(arguments, error);
    if (!request) {
        std::fprintf(stderr, "vesksys: %s\nusage: vesksys TYPE FORCE\n", error.c_str());
        return kExitUsage;
    }
    const SystemOperationResult result = RunSystemOperation(request->type, request->force);
    if (result.ok) return 0;
    std::fprintf(stderr, "vesksys: %s\n", result.problem.c_str());
    return kExitRefused;
}
