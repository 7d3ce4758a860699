// The variables file of `ov /vfile:` is the user's. Whatever it holds, the
// read succeeds and sets only variables named "%..." whose names and values
// come from the file without blanks around them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/ov_engine.h"
#include "memory_file.h"

namespace {

bool HasOuterBlank(const std::string& text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    return !text.empty() && (blank(text.front()) || blank(text.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    COVEngine::ClearVariables();
    if (COVEngine::PreloadVariablesFromFile(file.Path()) != 0) std::abort();
    std::size_t bytes = 0;
    for (const auto& [name, value] : COVEngine::Variables()) {
        if (name.size() < 2 || name[0] != '%' || HasOuterBlank(name) || HasOuterBlank(value))
            std::abort();
        if (value.find('\n') != std::string::npos) std::abort();
        bytes += name.size() + value.size();
    }
    if (bytes > size) std::abort();
    return 0;
}
