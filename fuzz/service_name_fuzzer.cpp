// A macro names the service IsServiceRunning asks systemd about; only a
// name systemd could have goes on the bus, and naming it again changes
// nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/service_state.h"

namespace {

constexpr std::size_t kMaxUnitNameLength = 255;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> unit = SystemdUnitName(name);
    if (!unit) return 0;
    if (unit->empty() || unit->size() > kMaxUnitNameLength) std::abort();
    if (unit->compare(0, name.size(), name) != 0) std::abort();
    if (unit->find_first_of(std::string("\0/ \t\"'", 6)) != std::string::npos) std::abort();
    if (SystemdUnitName(*unit) != unit) std::abort();
    return 0;
}
