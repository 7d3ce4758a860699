// veskmsg: the message companion. Modes:
//   veskmsg --listen [port]   print the messages that arrive (port: the
//                             "Notecaster" "Port" setting, else its default)
//   veskmsg FILE [/timeout:N] [/delete]
//                             show the message of FILE in a window
//                             (display_options.h)
// Each option mode is one entry of kModes; a first argument that is none of
// them names a message file.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/notecaster_link.h"
#include "display.h"
#include "listen.h"
#include "platform/stop_request.h"

namespace {

constexpr int kExitUsage = 2;
constexpr long kMaxPort = 65535;

using Arguments = std::vector<std::string>;

int Usage() {
    std::fputs(
        "usage: veskmsg --listen [port]\n"
        "       veskmsg FILE [/timeout:SECONDS] [/delete]\n",
        stderr);
    return kExitUsage;
}

int ListenMode(const Arguments& rest) {
    if (rest.size() > 1) return Usage();
    std::uint16_t port = NotecasterPort();
    if (!rest.empty()) {
        char* end = nullptr;
        const long value = std::strtol(rest[0].c_str(), &end, 10);
        if (rest[0].empty() || *end != '\0' || value < 0 || value > kMaxPort) {
            std::fprintf(stderr, "veskmsg: \"%s\" is not a port number\n", rest[0].c_str());
            return kExitUsage;
        }
        port = static_cast<std::uint16_t>(value);
    }
    return ListenForMessages(port);
}

struct Mode {
    const char* option;
    int (*run)(const Arguments& rest);
};

constexpr Mode kModes[] = {{"--listen", ListenMode}};

int DisplayMode(const Arguments& arguments) {
    std::string error;
    const std::optional<DisplayOptions> options = ParseDisplayOptions(arguments, error);
    if (!options) {
        std::fprintf(stderr, "veskmsg: %s\n", error.c_str());
        return Usage();
    }
    return DisplayMessageFile(*options);
}

}  // namespace

int main(int argc, char** argv) {
    platform::InstallStopSignals();
    std::signal(SIGPIPE, SIG_IGN);
    const Arguments arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (arguments.empty()) return Usage();
    for (const Mode& mode : kModes)
        if (arguments[0] == mode.option)
            return mode.run(Arguments(arguments.begin() + 1, arguments.end()));
    if (arguments[0].rfind("--", 0) == 0) return Usage();
    return DisplayMode(arguments);
}
