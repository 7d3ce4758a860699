// tidewatch: the scheduler host. Runs a schedule file in the foreground (or
// as a systemd user service), runs one task of it, or lists its tasks.
#include <cstdio>

#include "commands.h"
#include "daemon.h"
#include "options.h"
#include "report.h"

int main(int argc, char** argv) {
    tidewatch::Options options;
    std::string error;
    if (!tidewatch::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tidewatch: %s\n%s", error.c_str(), tidewatch::kUsage);
        return tidewatch::kExitUsage;
    }
    tidewatch::OpenReport();
    switch (options.mode) {
        case tidewatch::Mode::list:
            return tidewatch::ListTasks(options);
        case tidewatch::Mode::runTask:
            return tidewatch::RunOneTask(options);
        case tidewatch::Mode::run:
            break;
    }
    return tidewatch::RunDaemon(options);
}
