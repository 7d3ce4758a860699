// Schedule text comes from files people write. Whatever imports must export
// and import again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scheduler/text/schedule_toml.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Secrets are scrambled with a key made in the user's settings: a
    // throwaway directory, never the real one.
    char directory[] = "/tmp/fuzz_schedule_text.XXXXXX";
    if (::mkdtemp(directory) == nullptr) std::abort();
    ::setenv("XDG_CONFIG_HOME", directory, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string bytes, error;
    if (!schedule_text::ImportSchedule(text, "fuzz.toml", bytes, error)) return 0;
    std::string exported, again;
    if (!schedule_text::ExportSchedule(bytes, exported, error)) std::abort();
    if (!schedule_text::ImportSchedule(exported, "export.toml", again, error)) std::abort();
    if (again != bytes) std::abort();
    return 0;
}
