/*
 * Opens a URL in the desktop's browser by running xdg-open, found on PATH. OpenWebPage refuses
 * unusable URLs, locates the opener, spawns it and waits a limited time for it to end. An opener
 * still running at the limit, or when a stop is requested, counts as success and is left to a
 * background reaper. Nonzero exit codes within the limit become readable messages.
 */
#include "common/web_page.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "platform/processes.h"
#include "platform/stop_request.h"

namespace {

constexpr const char* kOpener = "xdg-open";
constexpr int kWaitSliceMs = 100;

// xdg-open's exit codes, as its manual lists them.
std::string OpenerFailure(int code) {
    switch (code) {
        case 1:
            return "xdg-open refused the command line (exit code 1)";
        case 2:
            return "xdg-open: the file does not exist (exit code 2)";
        case 3:
            return "xdg-open found no program to open it (exit code 3)";
        case 4:
            return "xdg-open: the program that opens it failed (exit code 4)";
        default:
            return "xdg-open ended with exit code " + std::to_string(code);
    }
}

// The child's exit code once it ends within the limit; -1 while it runs on
// (it is then reaped in the background).
int AwaitOpener(pid_t pid) {
    // A pidfd becomes readable when the child ends, so poll can wait on it in slices while still
    // looking at the stop flag and the deadline. If pidfd_open fails, the loop is skipped and the
    // child goes to the background reaper as if it were still running.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kWebPageAnswerMs);
    bool ended = false;
    while (pidfd >= 0 && !ended && !platform::StopRequested() &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd ready{pidfd, POLLIN, 0};
        ended = poll(&ready, 1, kWaitSliceMs) > 0;
    }
    if (pidfd >= 0) close(pidfd);
    if (!ended) {
        // The detached thread reaps the child whenever it ends, so it does not linger as a zombie;
        // how it ended is not reported.
        std::thread([pid] { platform::ReapChild(pid); }).detach();
        return -1;
    }
    return platform::WaitForChild(pid);
}

}  // namespace

std::string FindDesktopOpener() {
    const char* path = std::getenv("PATH");
    std::istringstream directories(path ? path : "");
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        // Empty and relative PATH entries are skipped, so the current directory is never searched.
        if (directory.empty() || directory[0] != '/') continue;
        const std::string candidate = directory + "/" + kOpener;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::string WebPageRefusal(const std::string& url) {
    if (url.empty()) return "no URL was given";
    if (url.find_first_of("\r\n") != std::string::npos) return "the URL contains a line break";
    if (url[0] == '-') return "the URL starts with \"-\", which xdg-open would take for an option";
    if (url.find('\0') != std::string::npos) return "the URL contains a zero byte";
    return {};
}

WebPageResult OpenWebPage(const std::string& url) {
    WebPageResult result;
    result.problem = WebPageRefusal(url);
    if (!result.problem.empty()) return result;
    const std::string opener = FindDesktopOpener();
    if (opener.empty()) {
        result.problem =
            "xdg-open is not installed (package xdg-utils), so no browser can be asked";
        return result;
    }
    int error = 0;
    const pid_t pid = platform::SpawnProcess({opener, {kOpener, url}, "", false}, error);
    if (pid < 0) {
        result.problem = "cannot start " + opener + ": " + std::strerror(error);
        return result;
    }
    const int code = AwaitOpener(pid);
    // AwaitOpener's -1 means the opener did not end within the limit or a stop was requested; this
    // counts as success.
    result.ok = code == 0 || code == -1;
    if (!result.ok) result.problem = OpenerFailure(code);
    return result;
}
