/*
 * Reads the remote-control limits from the current user's registry store and turns them into a
 * ControlSettings value. Each setting is read as a DWORD. A missing value, a failed query or a
 * number outside the allowed range leaves the struct's default in place, so the caller gets limits
 * that are within range whatever is stored.
 */
#include "scheduler/remote/control_settings.h"

#include <optional>

#include "platform/registry_store.h"

namespace store = platform::registry;

namespace {

// Upper bound for MaxConnections. Its lower bound is 1, so a stored 0 falls back to the default
// instead of shutting out every connection.
constexpr std::size_t kMostConnections = 4096;
constexpr std::size_t kLeastLineBytes = 64;
constexpr std::size_t kMostLineBytes = std::size_t{1} << 20;

std::optional<std::uint32_t> ReadNumber(const char* name) {
    store::Value value;
    if (store::QueryValue(store::Hive::CurrentUser, kControlSettingsKey, name, value) !=
        platform::kErrorSuccess)
        return std::nullopt;
    return value.AsDWord();
}

// The stored number when it lies in [low, high], else `fallback`.
std::size_t NumberInRange(const char* name, std::size_t low, std::size_t high,
                          std::size_t fallback) {
    const auto number = ReadNumber(name);
    // Both bounds are inclusive. For example, a stored MaxLineBytes of 32 is below 64 and gives
    // kDefaultMaxLineBytes, while 64 itself is kept.
    return number && *number >= low && *number <= high ? *number : fallback;
}

}  // namespace

ControlSettings LoadControlSettings() {
    ControlSettings settings;
    settings.maxConnections = NumberInRange("MaxConnections", 1, kMostConnections,
                                            ControlSettings::kDefaultMaxConnections);
    settings.maxLineBytes = NumberInRange("MaxLineBytes", kLeastLineBytes, kMostLineBytes,
                                          ControlSettings::kDefaultMaxLineBytes);
    // Only a stored 1 turns the legacy password on. A missing value, 0 or any other number leaves
    // it off.
    settings.allowLegacyPassword = ReadNumber("AllowLegacyPassword").value_or(0) == 1;
    return settings;
}
