// vesksys's command line, from whoever starts it: arguments split at zero
// bytes. Only the documented operations and flags are taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    std::size_t start = 0;
    // Splits at NUL bytes. An empty input gives one empty argument, and a trailing NUL adds an
    // empty last one: "1\0" gives "1" and "".
    while (true) {
        const std::size_t end = text.find('\0', start);
        // When no NUL is left, npos as the count takes the rest of the text.
        arguments.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string error;
    const std::optional<SystemOperationRequest> request =
        ParseSystemOperationArguments(arguments, error);
    if (!request) {
        if (error.empty()) std::abort();
        return 0;
    }
    const int type = static_cast<int>(request->type);
    // An accepted request must come from exactly two arguments: the decimal text of its operation
    // type, then the force flag as "1" or "0".
    if (arguments.size() != 2 || arguments[0] != std::to_string(type)) std::abort();
    if (arguments[1] != (request->force ? "1" : "0")) std::abort();
    return 0;
}
