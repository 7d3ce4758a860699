/*
 * Keeps per-user settings as values under kProfileKey\section in the current-user hive of the
 * registry store. Reads fall back to the caller's default when the value is absent or of the wrong
 * kind. Writes report whether the store accepted the value.
 */
#include "common/profile.h"

#include <cstdint>

#include "platform/registry_store.h"

namespace store = platform::registry;

namespace {

std::string SectionPath(const std::string& section) {
    return std::string(kProfileKey) + "\\" + section;
}

bool Lookup(const std::string& section, const std::string& entry, store::Value& value) {
    return store::QueryValue(store::Hive::CurrentUser, SectionPath(section), entry, value) ==
           platform::kErrorSuccess;
}

}  // namespace

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) {
    store::Value value;
    if (!Lookup(section, entry, value)) return defaultValue;
    // A value that AsDWord cannot turn into a number also gives the default.
    const auto number = value.AsDWord();
    return number ? static_cast<int>(*number) : defaultValue;
}

std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue) {
    store::Value value;
    // A value that is present but is not text also gives the default.
    if (!Lookup(section, entry, value) || !value.IsText()) return defaultValue;
    return value.data;
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value) {
    // A negative int is stored through its unsigned 32-bit form; -1 is stored as 0xFFFFFFFF and
    // comes back as -1 through GetProfileInt's cast.
    return store::SetValue(store::Hive::CurrentUser, SectionPath(section), entry,
                           store::Value::DWord(static_cast<std::uint32_t>(value))) ==
           platform::kErrorSuccess;
}

bool WriteProfileString(const std::string& section, const std::string& entry,
                        const std::string& value) {
    return store::SetValue(store::Hive::CurrentUser, SectionPath(section), entry,
                           store::Value::String(value)) == platform::kErrorSuccess;
}

// Forwards straight to GetProfileInt with the same arguments.
int SafeGetProfileInt(const std::string& section, const std::string& entry, int defaultValue) {
    return GetProfileInt(section, entry, defaultValue);
}
