// Program files handed to the version reader may be anything at all.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/version_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VersionFromImage(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
