#pragma once
// The commands on schedules as text, and the changes made from the shell.
#include "options.h"

namespace tidewatch {

int ExportText(const Options& options);
int ImportText(const Options& options);
int EditSchedule(const Options& options);
int ReloadDaemons(const Options& options);

}  // namespace tidewatch
