// Program commands come from macros and schedule files: "cd <dir>; program
// arguments", whose arguments then become an argument vector.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/argument_vector.h"
#include "common/process_mgr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CProcessMgr manager;
    std::string directory, program, arguments;
    if (manager.ParseCommand(text, directory, program, arguments) && program.empty()) std::abort();
    std::size_t total = 0;
    for (const auto& argument : SplitArguments(text)) total += argument.size();
    if (total > text.size()) std::abort();  // splitting only ever removes characters
    return 0;
}
