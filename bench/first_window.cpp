// Helper of bench/editor_open_bench.sh, on the display named by DISPLAY:
//   bench_first_window [--timeout S] [--rss] [--verbose]
//                      (--title TEXT | --exact TEXT)... -- COMMAND [ARG]...
// starts COMMAND and prints the milliseconds from its start until a new
// top-level window whose title contains a --title TEXT (or is an --exact
// TEXT) is painted: most of the window's middle differs from what the screen
// showed there before the start. With --rss it then waits until the program
// is idle and prints its resident memory (KiB) too. The program is ended
// afterwards: SIGTERM, then SIGKILL. Exit code 0, 1 when no painted window
// came within the timeout (60 s), 2 on a usage error, 3 when stopped.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "first_window_screen.h"
#include "platform/stop_request.h"
#include "program_watch.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitStopped = 3;
constexpr int kDefaultTimeoutSeconds = 60;

struct Options {
    bench::TitleMatch match;
    std::vector<char*> command;
    int timeoutSeconds = kDefaultTimeoutSeconds;
    bool rss = false;
    bool verbose = false;
};

bool ParseOptions(int argc, char** argv, Options* options) {
    int i = 1;
    for (; i < argc && std::string(argv[i]) != "--"; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--rss")
            options->rss = true;
        else if (option == "--verbose")
            options->verbose = true;
        else if (option == "--title" && hasValue)
            options->match.contains.emplace_back(argv[++i]);
        else if (option == "--exact" && hasValue)
            options->match.exact.emplace_back(argv[++i]);
        else if (option == "--timeout" && hasValue)
            options->timeoutSeconds = std::atoi(argv[++i]);
        else
            return false;
    }
    for (++i; i < argc; ++i) options->command.push_back(argv[i]);
    options->command.push_back(nullptr);
    return options->command.size() > 1 && options->timeoutSeconds > 0 &&
           !(options->match.contains.empty() && options->match.exact.empty());
}

void OnStopSignal(int) {
    platform::RequestStop();
}

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int ExitCodeOf(bench::WaitResult result, const std::string& error, int timeoutSeconds) {
    switch (result) {
        case bench::WaitResult::kDone:
            return 0;
        case bench::WaitResult::kStopped:
            std::fprintf(stderr, "bench_first_window: stopped\n");
            return kExitStopped;
        case bench::WaitResult::kTimedOut:
            std::fprintf(stderr, "bench_first_window: no painted window within %d s\n",
                         timeoutSeconds);
            return kExitFailed;
        case bench::WaitResult::kFailed:
            break;
    }
    std::fprintf(stderr, "bench_first_window: %s\n", error.c_str());
    return kExitFailed;
}

double MillisecondsSince(bench::Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(bench::Clock::now() - start).count();
}

// From the start to the paint; the memory once the program is idle.
int Measure(const Options& options, bench::ScreenWatch& screen, bench::Program& program) {
    const auto deadline = bench::Clock::now() + std::chrono::seconds(options.timeoutSeconds);
    const auto running = [&program] { return program.Running(); };
    xcb_window_t window = XCB_WINDOW_NONE;
    auto result = screen.FindWindow(options.match, deadline, running, &window);
    if (result == bench::WaitResult::kDone) {
        if (options.verbose)
            std::fprintf(stderr, "bench_first_window: window 0x%x after %.1f ms\n", window,
                         MillisecondsSince(program.StartTime()));
        result = screen.WaitPainted(window, deadline, running);
    }
    if (result != bench::WaitResult::kDone)
        return ExitCodeOf(result, screen.LastError(), options.timeoutSeconds);
    const double milliseconds = MillisecondsSince(program.StartTime());
    if (!options.rss) {
        std::printf("%.1f\n", milliseconds);
        return 0;
    }
    long residentKiB = 0;
    if (!program.WaitIdle(deadline) || !program.ResidentKiB(&residentKiB)) {
        std::fprintf(stderr, "bench_first_window: cannot read the program's memory\n");
        return platform::StopRequested() ? kExitStopped : kExitFailed;
    }
    std::printf("%.1f %ld\n", milliseconds, residentKiB);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: bench_first_window [--timeout S] [--rss] [--verbose] "
                     "(--title TEXT | --exact TEXT)... -- COMMAND [ARG]...\n");
        return kExitUsage;
    }
    InstallStopSignals();
    bench::ScreenWatch screen;
    screen.SetVerbose(options.verbose);
    std::string error;
    if (!screen.Open(&error)) {
        std::fprintf(stderr, "bench_first_window: %s\n", error.c_str());
        return kExitFailed;
    }
    bench::Program program;
    if (!program.Start(options.command.data(), options.verbose, &error)) {
        std::fprintf(stderr, "bench_first_window: %s: %s\n", options.command[0], error.c_str());
        return kExitFailed;
    }
    const int code = Measure(options, screen, program);
    program.Stop();
    return code;
}
