// Window-title patterns and regular expressions come from macros and
// schedule files: "pattern\0title".
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/window_lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string pattern = input.substr(0, split);
    const std::string title = split == std::string::npos ? pattern : input.substr(split + 1);
    (void)WildcardCompare(title, pattern, 0);
    (void)WildcardCompare(title, pattern, 1);
    return 0;
}
