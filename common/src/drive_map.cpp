/*
 * Maps drive letters to directories kept as one value per upper-case letter in the profile's
 * Drives section, and turns drive-style paths into slash paths. GetDriveDirectory is the single
 * lookup, and GetMappedDrives and NativePath build on it. MapDriveLetter writes through the
 * profile, while UnmapDriveLetter deletes the value from the current-user registry key directly.
 */
#include "common/drive_map.h"

#include "common/profile.h"
#include "common/text_case.h"
#include "platform/paths.h"
#include "platform/registry_store.h"

namespace store = platform::registry;

namespace {

constexpr const char* kDrivesSection = "Drives";

std::string ValueName(char letter) {
    return std::string(1, ToUpperAscii(letter));
}

std::string DrivesKey() {
    return std::string(kProfileKey) + "\\" + kDrivesSection;
}

// Strips separators from the front of rest and trailing slashes from directory, keeping a lone
// "/". So ("/home/u/", "/docs") joins "/home/u" and "docs" with one slash, and an empty rest
// returns the trimmed directory alone.
std::string JoinUnder(const std::string& directory, std::string_view rest) {
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    std::string base = directory;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (rest.empty()) return base;
    return (base == "/" ? "/" : base + "/") + platform::WithForwardSlashes(std::string(rest));
}

}  // namespace

std::optional<std::string> GetDriveDirectory(char letter) {
    if (!IsDriveLetter(letter)) return std::nullopt;
    const std::string mapped = GetProfileString(kDrivesSection, ValueName(letter), "");
    if (!mapped.empty()) return mapped;
    // C answers "/" only when no mapping is stored, so it appears in GetMappedDrives even with an
    // empty profile.
    if (ToUpperAscii(letter) == 'C') return std::string("/");
    return std::nullopt;
}

bool MapDriveLetter(char letter, const std::string& directory) {
    // Only absolute directories are stored; an empty value would read back as unmapped anyway.
    if (!IsDriveLetter(letter) || directory.empty() || directory[0] != '/') return false;
    return WriteProfileString(kDrivesSection, ValueName(letter), directory);
}

bool UnmapDriveLetter(char letter) {
    if (!IsDriveLetter(letter)) return false;
    return store::DeleteValue(store::Hive::CurrentUser, DrivesKey(), ValueName(letter)) ==
           platform::kErrorSuccess;
}

std::vector<std::pair<char, std::string>> GetMappedDrives() {
    std::vector<std::pair<char, std::string>> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (auto directory = GetDriveDirectory(letter)) drives.emplace_back(letter, *directory);
    return drives;
}

std::optional<std::string> NativePath(std::string_view path) {
    // UNC paths name no drive, so they get no native path.
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
        return std::nullopt;  // \\server\share
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
        const auto directory = GetDriveDirectory(path[0]);
        if (!directory) return std::nullopt;
        // For "D:\x", everything after the colon is joined under D's directory; an unmapped drive
        // yields nothing.
        return JoinUnder(*directory, path.substr(2));
    }
    return platform::WithForwardSlashes(std::string(path));
}
