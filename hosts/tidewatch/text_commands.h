#pragma once
// The commands on schedules as text, and the changes made from the shell.
#include <string>

#include "options.h"

class CScheduler;

namespace tidewatch {

int ExportText(const Options& options);
int ImportText(const Options& options);
int EditSchedule(const Options& options);
// The change of --add, --set, --enable, --disable or --remove made to
// `scheduler` (not saved); 0, or an exit code after saying why.
int ApplyEdit(CScheduler& scheduler, const Options& options, std::string& done);
int ReloadDaemons(const Options& options);

}  // namespace tidewatch
