// A daemon is a process of this user whose program is named tidewatch and
// whose command line runs a schedule file that is `file` (seen from the
// daemon's working directory). Processes of other users cannot be read and
// are never matched.
#include "daemon_signal.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "options.h"
#include "platform/processes.h"

namespace tidewatch {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgramName = "tidewatch";

// The schedule file a process runs, resolved; empty for a process that is
// no daemon of ours.
fs::path DaemonSchedule(const platform::ProcessInfo& process) {
    if (fs::path(process.executable).filename() != kProgramName) return {};
    // Only a process of this user shows its working directory.
    const std::string directory = platform::ProcessDirectory(process.pid);
    if (directory.empty()) return {};
    const std::vector<std::string> args = platform::ProcessArguments(process.pid);
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    Options options;
    std::string parseError;
    if (argv.empty() ||
        !ParseOptions(static_cast<int>(argv.size()), argv.data(), options, parseError) ||
        options.mode != Mode::run)
        return {};
    std::error_code error;
    return fs::weakly_canonical(fs::path(directory) / options.file, error);
}

}  // namespace

int SignalDaemons(const std::string& file, int signal) {
    std::error_code error;
    const fs::path wanted = fs::weakly_canonical(file, error);
    if (error) return 0;
    const auto self = static_cast<std::uint32_t>(getpid());
    int signalled = 0;
    for (const platform::ProcessInfo& process : platform::ListProcesses()) {
        if (process.pid == self || DaemonSchedule(process) != wanted) continue;
        if (kill(static_cast<pid_t>(process.pid), signal) == 0) ++signalled;
    }
    return signalled;
}

}  // namespace tidewatch
