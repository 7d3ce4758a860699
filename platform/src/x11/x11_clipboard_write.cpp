// Setting the clipboard: a holder process (veskclip, next to this program)
// gets the text on its standard input and owns the selection for as long as
// no other program takes it, so the text outlives the macro that set it. It
// says "owned" on its standard output once it has the clipboard; nothing
// counts as set before that.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/paths.h"
#include "platform/stop_request.h"
#include "platform/thread_display.h"
#include "x11_connection.h"

namespace platform {
namespace {

using std::chrono::steady_clock;

constexpr char kHolderName[] = "veskclip";
constexpr char kOwnedLine[] = "owned\n";
constexpr std::size_t kLargestAnswer = 4096;
// How often a wait to write looks at the stop request.
constexpr int kStopCheckMilliseconds = 50;

class Fd {
  public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

  private:
    int m_fd;
};

// Waits until the descriptor is ready for `events`; the same limits as X
// waits.
bool AwaitReady(int fd, short events, steady_clock::time_point deadline) {
    if (events == POLLIN) return x11::AwaitReadable(fd, deadline) == x11::WaitEnd::Answered;
    while (!StopRequested() && steady_clock::now() < deadline) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, kStopCheckMilliseconds);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
    return false;
}

// Writes the whole text without ever blocking past the limit; a holder that
// went away is an error, not a SIGPIPE.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        if (!AwaitReady(fd, POLLOUT, steady_clock::now() + kClipboardAnswerLimit)) return false;
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    return true;
}

// The holder's answer: "owned", or its reason for failing.
std::string ReadAnswer(int fd) {
    std::string answer;
    const auto deadline = steady_clock::now() + x11::kServerAnswerLimit + kClipboardAnswerLimit;
    char buffer[256];
    while (answer.size() < kLargestAnswer && AwaitReady(fd, POLLIN, deadline)) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno != EINTR) break;
        if (n > 0) answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

pid_t StartHolder(const std::string& path, int input, int output, int& error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(kHolderName), nullptr};
    // The holder serves the clipboard of this thread's display.
    std::vector<std::string> environment = ChildEnvironment();
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment) environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);
    pid_t pid = -1;
    error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Hands the text over and reads the answer; SIGPIPE is held back meanwhile.
std::string Exchange(Fd& toHolder, int fromHolder, const std::string& text) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const bool written = WriteAll(toHolder.Get(), text);
    toHolder.Close();  // the end of the text
    const timespec now{};
    while (sigtimedwait(&pipeSignal, nullptr, &now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!written) return "the clipboard holder did not take the text";
    return ReadAnswer(fromHolder);
}

}  // namespace

bool WriteClipboardText(const std::string& text, std::string& reason) {
    if (text.size() > kMaxClipboardBytes) {
        reason = "the text is larger than " + std::to_string(kMaxClipboardBytes >> 20) + " MiB";
        return false;
    }
    const std::string holder = ProgramDirectory() + "/" + kHolderName;
    int toHolder[2], fromHolder[2];
    if (::pipe2(toHolder, O_CLOEXEC) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    Fd readEnd(toHolder[0]), writeEnd(toHolder[1]);
    if (::pipe2(fromHolder, O_CLOEXEC) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    Fd answerEnd(fromHolder[0]), holderOut(fromHolder[1]);
    int error = 0;
    const pid_t pid = StartHolder(holder, readEnd.Get(), holderOut.Get(), error);
    if (pid < 0) {
        reason = "cannot start " + holder + ": " + std::strerror(error);
        return false;
    }
    readEnd.Close();
    holderOut.Close();
    ::fcntl(writeEnd.Get(), F_SETFL, O_NONBLOCK);
    std::string answer = Exchange(writeEnd, answerEnd.Get(), text);
    // The holder's first process ends once it has answered (its second holds
    // the clipboard); one that did not answer is ended here.
    if (answer != kOwnedLine) ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    if (answer == kOwnedLine) return true;
    while (!answer.empty() && answer.back() == '\n') answer.pop_back();
    reason = answer.empty() ? "the clipboard holder did not answer" : answer;
    return false;
}

}  // namespace platform
