// A daemon is a process of this user whose program is named tidewatch and
// whose command line runs a schedule file that is `file` (seen from the
// daemon's working directory). Processes of other users cannot be read and
// are never matched.
#include "daemon_signal.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "options.h"

namespace tidewatch {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgramName = "tidewatch";

std::vector<std::string> CommandLine(const fs::path& process) {
    std::ifstream in(process / "cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    return args;
}

// The schedule file a daemon process runs, resolved; empty for a process that
// is no daemon of ours.
fs::path DaemonSchedule(const fs::path& process) {
    std::error_code error;
    const fs::path program = fs::read_symlink(process / "exe", error);
    // A program replaced since it started reads "tidewatch (deleted)".
    const std::string name = program.filename().string();
    if (error || name.rfind(kProgramName, 0) != 0 ||
        (name.size() != kProgramName.size() && name[kProgramName.size()] != ' '))
        return {};
    const std::vector<std::string> args = CommandLine(process);
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    Options options;
    std::string parseError;
    if (argv.empty() ||
        !ParseOptions(static_cast<int>(argv.size()), argv.data(), options, parseError) ||
        options.mode != Mode::run)
        return {};
    fs::path file = options.file;
    if (file.is_relative()) {
        const fs::path cwd = fs::read_symlink(process / "cwd", error);
        if (error) return {};
        file = cwd / file;
    }
    return fs::weakly_canonical(file, error);
}

bool IsProcessDirectory(const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int SignalDaemons(const std::string& file, int signal) {
    std::error_code error;
    const fs::path wanted = fs::weakly_canonical(file, error);
    if (error) return 0;
    const std::string self = std::to_string(getpid());
    int signalled = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        if (!IsProcessDirectory(entry) || entry.path().filename() == self) continue;
        if (DaemonSchedule(entry.path()) != wanted) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(entry.path().filename().string()));
        if (kill(pid, signal) == 0) ++signalled;
    }
    return signalled;
}

}  // namespace tidewatch
