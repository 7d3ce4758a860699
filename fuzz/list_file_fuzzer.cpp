// List files (LoadList) come from users and other programs. Whatever the
// file holds, each line becomes one entry without its line end, and no
// entry holds a line feed or more than the file had.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/ov_engine.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    if (COVEngine::LoadList(file.Path()) != 1) std::abort();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    const std::size_t lines = feeds + (text.empty() || text.back() == '\n' ? 0 : 1);
    std::size_t bytes = 0;
    for (const std::string& entry : COVEngine::GetList()) {
        if (entry.find('\n') != std::string::npos) std::abort();
        bytes += entry.size();
    }
    if (COVEngine::GetList().size() != lines || bytes + feeds > size) std::abort();
    COVEngine::ClearInternalList();
    return 0;
}
