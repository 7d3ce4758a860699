#pragma once
// What the runner asks of the dialogs while a macro runs: the event pump of
// its waits and the stop icon.
#include <string>

// Handles pending window-system events; shows the stop icon once it is due.
void PumpDialogEvents();

// The stop icon waits too: it is shown once a run has lasted a second and
// only when the desktop has a system tray, so that short runs and unattended
// ones stay as light as a small C++ program.
void ScheduleStopIcon(const std::string& tooltip);
void RemoveStopIcon();
