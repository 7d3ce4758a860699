#pragma once
// The settings store: our stand-in for the registry. One text file per hive
// (see registry_text.h); HKEY_CURRENT_USER lives in the user's configuration
// directory, the other hives in the machine directory (paths.h).
//
// Every change re-reads the file under an exclusive lock on "<file>.lock",
// applies itself and renames a synced temp file into place, so concurrent
// writers in any number of processes lose nothing and a crash leaves the old
// or the new file whole. Reads take no lock and re-parse only when the file
// changed. A damaged file is reported once, moved aside as
// "<file>.damaged-<time>" and the hive reads as empty (defaults apply).
//
// Every operation returns kErrorSuccess or the code a Windows program would
// see (kErrorFileNotFound for a missing key or value, ...).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_types.h"
#include "platform/win_error.h"

namespace platform::registry {

std::string HiveFilePath(Hive hive);

// Work done since the start, for tests that count it: parses of hive files
// and keys formatted for writes.
struct StoreWork {
    std::uint64_t parses = 0;
    std::uint64_t keysFormatted = 0;
};
StoreWork WorkDone();

ErrorCode KeyExists(Hive hive, std::string_view path);
ErrorCode CreateKey(Hive hive, std::string_view path);
// Deletes a key without subkeys (kErrorKeyHasChildren otherwise).
ErrorCode DeleteKey(Hive hive, std::string_view path);

ErrorCode QueryValue(Hive hive, std::string_view path, std::string_view name, Value& out);
// Creates the key when it is missing.
ErrorCode SetValue(Hive hive, std::string_view path, std::string_view name, const Value& value);
ErrorCode DeleteValue(Hive hive, std::string_view path, std::string_view name);

ErrorCode ListSubKeys(Hive hive, std::string_view path, std::vector<std::string>& names);
ErrorCode ListValues(Hive hive, std::string_view path, std::vector<NamedValue>& values);

}  // namespace platform::registry
