#pragma once
// Opening a URL in the user's browser through xdg-open, the desktop's own
// dispatcher (found on PATH only). Text that xdg-open would take for an
// option, or that carries a line break, is refused before anything starts.
#include <string>

struct WebPageResult {
    bool ok = false;
    std::string problem;
};

// Waits up to kWebPageAnswerMs for xdg-open's answer: its exit code when it
// ends by then, else it is taken as opening the page (some browsers keep
// xdg-open waiting as long as they run). A stop request ends the wait.
inline constexpr int kWebPageAnswerMs = 10000;
WebPageResult OpenWebPage(const std::string& url);

// Why `url` may not be handed to xdg-open; empty when it may.
std::string WebPageRefusal(const std::string& url);

// xdg-open in the directories of PATH only (a file of that name in the
// current directory is never run); empty when there is none.
std::string FindDesktopOpener();
