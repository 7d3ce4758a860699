// Command lines come from users, shortcuts and schedule files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));  // the splitter takes a C string
    const TCommandLine commandLine(text.c_str());
    std::vector<std::string> tokens;
    commandLine.SplitParameters(tokens);
    // Tokens are pieces of the parameters, in order: together no longer than them.
    std::size_t total = 0;
    for (const auto& token : tokens) total += token.size();
    if (total > commandLine.GetParameters().size()) std::abort();
    if (commandLine.GetProgram().size() > text.size()) std::abort();
    return 0;
}
