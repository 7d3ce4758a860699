#pragma once
// What tidewatch has to say: to the terminal (stderr) and to the system log
// (the journal under systemd), one line each.
#include <string>

namespace tidewatch {

void OpenReport();
void Say(const std::string& text);
void Complain(const std::string& text);

}  // namespace tidewatch
