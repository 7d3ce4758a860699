// %NAME% expansion of macro text (SendEnvironment): any text, known and
// unknown names. Text without a percent sign comes back unchanged, and
// unknown names never lose a character.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commands/environment_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = [] {
        // Only the names the checks below know about.
        clearenv();
        setenv("A", "value of A", 1);
        setenv("EMPTY", "", 1);
        return true;
    }();
    (void)prepared;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string expanded = ExpandEnvironmentReferences(text);
    if (text.find('%') == std::string::npos && expanded != text) std::abort();
    if (text.find("%A%") == std::string::npos && text.find("%EMPTY%") == std::string::npos &&
        expanded.size() < text.size())
        std::abort();
    return 0;
}
