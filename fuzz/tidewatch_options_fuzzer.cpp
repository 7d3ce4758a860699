// tidewatch's command line comes from users, unit files and the macro
// command that starts it: NUL-separated arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args{"tidewatch"};
    std::size_t start = 0;
    while (start <= text.size() && args.size() < 64) {
        const std::size_t end = text.find('\0', start);
        args.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::vector<const char*> argv;
    for (const auto& arg : args) argv.push_back(arg.c_str());
    tidewatch::Options options;
    std::string error;
    const bool parsed =
        tidewatch::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    // A parsed command line names a file or a remote schedule, never both
    // (the password, read from stdin, needs neither); a refused one says why.
    const bool wantsFile = options.mode != tidewatch::Mode::setControlPassword;
    if (parsed && wantsFile && options.file.empty() == options.remoteUrl.empty()) std::abort();
    // A service asked for listens on an address that parses again.
    for (const tidewatch::Endpoint* endpoint : {&options.control, &options.finger}) {
        if (!parsed || !endpoint->enabled) continue;
        tidewatch::Endpoint again;
        std::string problem;
        if (!tidewatch::ParseEndpoint(endpoint->address, again, problem)) std::abort();
    }
    if (!parsed && error.empty()) std::abort();
    if (options.taskId < 0 || options.graceSeconds < 0) std::abort();
    return 0;
}
