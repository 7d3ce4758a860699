/*
 * Shell commands on a schedule file. ExportText prints its text form; ImportText converts text
 * back, replaces the file and signals daemons; ReloadDaemons only signals them. Each returns 0, or
 * an exit code after complaining.
 */
#include "text_commands.h"

#include <csignal>
#include <cstdio>

#include "commands.h"
#include "daemon_signal.h"
#include "platform/atomic_file.h"
#include "report.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/text/schedule_toml.h"

namespace tidewatch {
namespace {

// Schedule files hold passwords.
constexpr mode_t kScheduleFileMode = 0600;

bool ReadFile(const std::string& path, std::string& contents) {
    // A file over CScheduler::kMaxFileBytes, or one that is not a regular file, fails here just
    // like a missing one.
    const int error = platform::ReadWholeFile(path, contents, CScheduler::kMaxFileBytes);
    if (error == 0) return true;
    Complain("Error opening " + path + ": " + platform::DescribeFileError(error));
    return false;
}

}  // namespace

int ExportText(const Options& options) {
    std::string bytes, text, error;
    if (!ReadFile(options.file, bytes)) return kExitBadSchedule;
    if (!schedule_text::ExportSchedule(bytes, text, error)) {
        Complain("Error reading schedule " + options.file + ": " + error);
        return kExitBadSchedule;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The export counts as done only once stdout has been flushed without error.
    return std::fflush(stdout) == 0 ? 0 : kExitBadSchedule;
}

int ImportText(const Options& options) {
    std::string text, bytes, error;
    if (!ReadFile(options.textFile, text)) return kExitUsage;
    if (!schedule_text::ImportSchedule(text, options.textFile, bytes, error)) {
        Complain(error);
        return kExitUsage;
    }
    // A reader of the schedule sees the old or the new file in full, never a half-written one; an
    // existing file keeps its mode, and a new one gets 0600.
    const int code = platform::ReplaceFileAtomically(options.file, bytes, kScheduleFileMode);
    if (code != 0) {
        Complain("Error writing " + options.file + ": " + platform::DescribeFileError(code));
        return kExitBadSchedule;
    }
    // The write has already succeeded, so finding no daemon to tell is not a failure; the message
    // mentions a reload only when at least one daemon was signalled.
    const int told = SignalDaemons(options.file, SIGHUP);
    std::printf("Wrote %s%s\n", options.file.c_str(),
                told > 0 ? "; the running daemon reloads it" : "");
    return 0;
}

int ReloadDaemons(const Options& options) {
    const int told = SignalDaemons(options.file, SIGHUP);
    if (told == 0) {
        Complain("No running tidewatch runs " + options.file);
        return kExitNoDaemon;
    }
    std::printf("Told %d daemon%s to reload %s\n", told, told == 1 ? "" : "s",
                options.file.c_str());
    return 0;
}

}  // namespace tidewatch
