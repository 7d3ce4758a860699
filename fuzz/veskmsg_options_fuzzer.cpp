// veskmsg's display command line, from whoever starts it: arguments split
// at zero bytes. A line that is taken names a file and a time-out in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "display_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\0', start);
        arguments.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string error;
    const std::optional<DisplayOptions> options = ParseDisplayOptions(arguments, error);
    if (!options) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (options->file.empty() || options->file != arguments[0]) std::abort();
    if (options->timeoutSeconds < 0 || options->timeoutSeconds > kMaxDisplaySeconds) std::abort();
    return 0;
}
