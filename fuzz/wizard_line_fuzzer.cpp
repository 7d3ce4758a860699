// The Command Wizard reads any line of a macro file into its fields and
// writes them back: what it writes must pass the syntax check and read back
// into the same fields, and writing those again changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/macro_line.h"
#include "wizard/line_builder.h"
#include "wizard/line_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const LoadedLine loaded = LoadLineIntoFields(line);
    std::string written, error;
    if (!ComposeLine(loaded.fields, written, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    int code = 0;
    if (!CheckSyntax(written, code)) std::abort();
    const LoadedLine again = LoadLineIntoFields(written);
    if (again.convertedObsolete || again.extraParameters != 0) std::abort();
    std::string rewritten;
    if (!ComposeLine(again.fields, rewritten, error) || rewritten != written) std::abort();
    return 0;
}
