/*
 * Reports each message twice: a timestamped line on stderr, flushed at once, and the bare text in
 * syslog.
 */
#include "report.h"

#include <syslog.h>

#include <cstdio>
#include <ctime>

#include "common/logging.h"

namespace tidewatch {
namespace {

void Tell(int priority, const std::string& text) {
    const std::string line = FormatLogStamp(std::time(nullptr)) + " " + text + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Through "%s", a percent sign in the text is printed as is, not read as a format.
    syslog(priority, "%s", text.c_str());
}

}  // namespace

void OpenReport() {
    openlog("tidewatch", LOG_PID, LOG_USER);
}

void Say(const std::string& text) {
    Tell(LOG_INFO, text);
}

void Complain(const std::string& text) {
    Tell(LOG_ERR, text);
}

}  // namespace tidewatch
