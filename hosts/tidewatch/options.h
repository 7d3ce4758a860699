#pragma once
// The command line of tidewatch:
//   tidewatch [--grace=<seconds>] <file>     run the schedule in the foreground
//   tidewatch <file> /run:<id>               run one task, exit with its result
//   tidewatch --list <file>                  print the tasks and their next runs
#include <string>

namespace tidewatch {

enum class Mode { run, runTask, list };

struct Options {
    Mode mode = Mode::run;
    std::string file;
    int taskId = 0;
    // How long running tasks may go on after a stop request before they are
    // aborted.
    int graceSeconds = 10;
};

// False with `error` set for a command line that means nothing.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

inline constexpr const char* kUsage =
    "usage: tidewatch [--grace=<seconds>] <schedule.tdw>\n"
    "       tidewatch <schedule.tdw> /run:<task id>\n"
    "       tidewatch --list <schedule.tdw>\n";

}  // namespace tidewatch
