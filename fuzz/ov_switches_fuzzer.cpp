// ov's switches come from users, shortcuts and the schedules that start it:
// NUL-separated arguments, "/var:%NAME=value" setting variables at once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line_info.h"
#include "engine/ov_engine.h"

namespace {

constexpr std::size_t kMaxArguments = 64;

std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start <= text.size() && arguments.size() < kMaxArguments) {
        const std::size_t end = text.find('\0', start);
        arguments.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return arguments;
}

bool EndsOneOf(const std::string& text, const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [&](const std::string& argument) {
        return argument.size() >= text.size() &&
               argument.compare(argument.size() - text.size(), text.size(), text) == 0;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> arguments =
        SplitArguments(std::string(reinterpret_cast<const char*>(data), size));
    COVEngine::ClearVariables();
    COrvdlCommandLineInfo info;
    info.ParseCommandLine(arguments);
    // The macro is one of the arguments, whole; the variables file the end
    // of one; a run never shows the splash window.
    if (!info.fileName.empty() &&
        std::find(arguments.begin(), arguments.end(), info.fileName) == arguments.end())
        std::abort();
    if (!info.variablesFile.empty() && !EndsOneOf(info.variablesFile, arguments)) std::abort();
    if (info.run && !info.hideSplash) std::abort();
    // Every variable a switch set has a name of its own, starting with "%".
    for (const auto& [name, value] : COVEngine::Variables())
        if (name.size() < 1 || name[0] != '%') std::abort();
    return 0;
}
