#include "options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/text_case.h"

namespace tidewatch {
namespace {

// A whole decimal number in [low, high], nothing else.
bool ParseNumber(const std::string& text, long low, long high, int& value) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    errno = 0;
    const long n = std::strtol(text.c_str(), nullptr, 10);
    if (errno != 0 || n < low || n > high) return false;
    value = static_cast<int>(n);
    return true;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    bool haveRun = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] != nullptr ? argv[i] : "";
        if (arg == "--list") {
            options.mode = Mode::list;
        } else if (arg.rfind("--grace=", 0) == 0) {
            if (!ParseNumber(arg.substr(8), 0, 86400, options.graceSeconds)) {
                error = "invalid grace period: " + arg;
                return false;
            }
        } else if (StartsWithNoCase(arg, "/run:")) {
            if (!ParseNumber(arg.substr(5), 0, INT_MAX, options.taskId)) {
                error = "invalid task id: " + arg;
                return false;
            }
            haveRun = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            error = "unknown option: " + arg;
            return false;
        } else if (options.file.empty()) {
            options.file = arg;
        } else {
            error = "more than one schedule file: " + arg;
            return false;
        }
    }
    if (options.file.empty()) {
        error = "no schedule file given";
        return false;
    }
    if (haveRun && options.mode == Mode::list) {
        error = "--list and /run: exclude each other";
        return false;
    }
    if (haveRun) options.mode = Mode::runTask;
    return true;
}

}  // namespace tidewatch
