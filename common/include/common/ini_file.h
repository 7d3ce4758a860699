#pragma once
// Reading and writing INI files:
//
//   ; comment
//   [Section]
//   key=value
//
// Section and key names compare without regard to ASCII case; blanks around
// names and values are ignored, and a value wrapped in double quotes loses
// them. A change rewrites the file through a temp file renamed into place
// (under a lock on its directory, so concurrent writers lose nothing) and
// keeps every other line, comment and line end exactly as it was.
//
// Names and values that would change the file's structure are refused: CR or
// LF anywhere, "]" in a section name, "=" in a key, a key starting with "[" or
// ";". So are empty names.
#include <optional>
#include <string>
#include <vector>

enum class IniResult {
    Ok,
    NotFound,     // no such file, section or key
    BadName,      // a section, key or value that the format cannot hold
    WriteFailed,  // the file could not be written; it is unchanged
};

// The value, or nullopt when the file, section or key is missing. A file
// that exists but cannot be read (no regular file, over the 64 MiB limit)
// sets `systemError` to its errno when given.
std::optional<std::string> ReadIniValue(const std::string& path, const std::string& section,
                                        const std::string& key, int* systemError = nullptr);
// The writers go through symbolic links to the file they name and refuse
// anything that is not a regular file. WriteFailed puts the errno (or an
// error of platform/atomic_file.h) into `systemError` when given.
IniResult WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value, int* systemError = nullptr);
IniResult DeleteIniKey(const std::string& path, const std::string& section, const std::string& key,
                       int* systemError = nullptr);
IniResult DeleteIniSection(const std::string& path, const std::string& section,
                           int* systemError = nullptr);
// Section names in file order; the keys of one section in file order.
std::vector<std::string> ListIniSections(const std::string& path);
std::vector<std::string> ListIniKeys(const std::string& path, const std::string& section);
