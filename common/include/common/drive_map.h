#pragma once
// Drive letters on a system without them: each letter maps to a directory,
// kept in the settings (section "Drives", one string value per letter, "C"
// for C:). C: maps to "/" unless the settings say otherwise. Paths written
// the Windows way become POSIX paths through the map.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A-Z in either case.
inline bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The directory a letter maps to, or nullopt for an unmapped letter.
std::optional<std::string> GetDriveDirectory(char letter);
// False for a letter outside A-Z or a directory that is not absolute.
bool MapDriveLetter(char letter, const std::string& directory);
bool UnmapDriveLetter(char letter);
// Every mapped letter, C: included, in letter order.
std::vector<std::pair<char, std::string>> GetMappedDrives();

// "C:\data\in.txt" -> "/data/in.txt", "D:report.txt" -> "<D's dir>/report.txt",
// "\tmp\x" -> "/tmp/x", "/tmp/x" and "rel\x" -> as they are with slashes.
// nullopt for a letter without a mapping and for a UNC path (\\server\share),
// which only a mapped letter can reach.
std::optional<std::string> NativePath(std::string_view path);
