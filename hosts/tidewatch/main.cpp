// tidewatch: the scheduler host. Runs a schedule file in the foreground (or
// as a systemd user service), runs one task of it, lists its tasks, turns it
// into text and back, and changes it from the shell.
#include <cstdio>

#include "commands.h"
#include "daemon.h"
#include "options.h"
#include "remote_commands.h"
#include "remote_control.h"
#include "report.h"
#include "text_commands.h"

int main(int argc, char** argv) {
    tidewatch::Options options;
    std::string error;
    if (!tidewatch::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tidewatch: %s\n%s", error.c_str(), tidewatch::kUsage);
        return tidewatch::kExitUsage;
    }
    tidewatch::OpenReport();
    if (!options.remoteUrl.empty()) return tidewatch::RemoteCommand(options);
    switch (options.mode) {
        case tidewatch::Mode::list:
            return tidewatch::ListTasks(options);
        case tidewatch::Mode::runTask:
            return tidewatch::RunOneTask(options);
        case tidewatch::Mode::exportText:
            return tidewatch::ExportText(options);
        case tidewatch::Mode::importText:
            return tidewatch::ImportText(options);
        case tidewatch::Mode::reload:
            return tidewatch::ReloadDaemons(options);
        case tidewatch::Mode::setControlPassword:
            return tidewatch::SetControlPassword();
        case tidewatch::Mode::add:
        case tidewatch::Mode::set:
        case tidewatch::Mode::enable:
        case tidewatch::Mode::disable:
        case tidewatch::Mode::remove:
            return tidewatch::EditSchedule(options);
        case tidewatch::Mode::run:
            break;
    }
    return tidewatch::RunDaemon(options);
}
