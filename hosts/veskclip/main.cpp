// veskclip: holds a text on the X clipboard after the program that set it
// has ended. Reads the text from standard input, takes the CLIPBOARD
// selection, says "owned" on standard output and goes on in the background
// answering requests until another program takes the clipboard, the display
// goes, or SIGINT/SIGTERM comes. Failures are one line on standard output.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/clipboard.h"
#include "platform/stop_request.h"

namespace {

constexpr int kExitFailed = 1;

void InstallStopHandlers() {
    platform::InstallStopSignals();
    signal(SIGPIPE, SIG_IGN);
}

bool ReadText(std::string& text) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR && !platform::StopRequested()) continue;
            return false;
        }
        if (text.size() + static_cast<std::size_t>(n) > platform::kMaxClipboardBytes) return false;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

void Say(const std::string& line) {
    const std::string out = line + "\n";
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, out.data(), out.size());
}

// The first process answers and ends; the second, in a session of its own,
// keeps the clipboard.
void GoToBackground() {
    const pid_t child = ::fork();
    if (child < 0) return;  // stay in the foreground: the clipboard is still held
    if (child > 0) {
        Say("owned");
        ::_exit(0);
    }
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // Nothing of the starter's stays open: a starter that waits for the end
    // of its output (a shell's $(...), a test runner) is not held up.
    if (null >= 0) {
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, fd);
        ::close(null);
    }
}

}  // namespace

int main() {
    // Descriptors the starter left open are not ours to keep.
    ::close_range(STDERR_FILENO + 1, ~0u, 0);
    InstallStopHandlers();
    std::string text;
    if (!ReadText(text)) {
        Say("the clipboard text could not be read or is too large");
        return kExitFailed;
    }
    std::string reason;
    if (!platform::HoldClipboardText(text, GoToBackground, reason)) {
        Say("the clipboard could not be taken: " + reason);
        return kExitFailed;
    }
    return 0;
}
