// Settings files come from disk, where anything may be written into them.
// Whatever parses must survive a write and a read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/registry_text.h"

using namespace platform::registry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    HiveData parsed;
    if (!ParseHiveText(text, Hive::CurrentUser, parsed).ok) return 0;
    HiveData again;
    const std::string written = FormatHiveText(parsed, Hive::CurrentUser);
    if (!ParseHiveText(written, Hive::CurrentUser, again).ok) std::abort();
    if (!(again == parsed)) std::abort();
    return 0;
}
