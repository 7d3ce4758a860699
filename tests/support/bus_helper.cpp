/*
 * Runs the harness script with "serve" and the extra arguments as a child whose stdin is a pipe
 * this object holds open, and reads only the first line of its stdout as the bus address. A
 * non-empty address is exported under the given variable until destruction, when the variable is
 * restored first, the input closed, and the child terminated and reaped. Run and Succeeds start
 * separate script invocations through the shell.
 */
#include "support/bus_helper.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>

namespace testsupport {
namespace {

constexpr int kStartLimitMs = 60000;
constexpr std::size_t kChunk = 256;

// The first line the script writes, waiting at most kStartLimitMs.
std::string ReadFirstLine(int fd) {
    std::string line;
    pollfd ready{fd, POLLIN, 0};
    // Reads chunks until a newline arrives; a poll timeout of kStartLimitMs without data, or end
    // of file, stops the loop.
    while (line.find('\n') == std::string::npos && poll(&ready, 1, kStartLimitMs) == 1) {
        std::array<char, kChunk> buffer{};
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got <= 0) break;
        line.append(buffer.data(), static_cast<std::size_t>(got));
    }
    const std::size_t end = line.find('\n');
    // Text after the first newline is dropped ("abc\ndef" gives "abc"); without a newline the
    // result is empty, which leaves Address() empty.
    return end == std::string::npos ? std::string() : line.substr(0, end);
}

}  // namespace

BusHelper::BusHelper(std::string script, const std::vector<std::string>& serveArguments,
                     const char* addressVariable)
    : m_script(std::move(script)) {
    // argv points into the strings of args, so args must outlive execv.
    std::vector<std::string> args = {m_script, "serve"};
    args.insert(args.end(), serveArguments.begin(), serveArguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int toChild[2], fromChild[2];
    // When a pipe cannot be made, m_pid stays -1 and the address empty, so the destructor has
    // nothing to stop.
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[1]);
        close(fromChild[0]);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit keeps the child from running the parent's exit
        // handlers.
        _exit(127);
    }
    close(toChild[0]);
    // With the parent's copy of the write end closed, the child's exit gives end of file to
    // ReadFirstLine instead of a wait for the full limit.
    close(fromChild[1]);
    m_input = toChild[1];
    m_address = ReadFirstLine(fromChild[0]);
    close(fromChild[0]);
    if (!m_address.empty()) m_env = std::make_unique<ScopedEnv>(addressVariable, m_address);
}

BusHelper::~BusHelper() {
    m_env.reset();
    if (m_input >= 0) close(m_input);  // the script stops when its input closes
    if (m_pid > 0) {
        // SIGTERM covers a script that does not stop when its input closes; waitpid then reaps it.
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

std::string BusHelper::Run(const std::string& arguments, bool* ok) const {
    // Only the script path is quoted; the arguments reach the shell as written.
    const std::string command = "'" + m_script + "' " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    if (!pipe) return output;
    std::array<char, kChunk> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
        output += buffer.data();
    // ok becomes true only for a zero pclose status, meaning the command exited with 0.
    const int status = pclose(pipe);
    if (ok) *ok = status == 0;
    return output;
}

bool BusHelper::Succeeds(const std::string& arguments) const {
    bool ok = false;
    Run(arguments, &ok);
    return ok;
}

}  // namespace testsupport
