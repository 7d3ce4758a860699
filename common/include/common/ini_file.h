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
    NotFound,      // no such file, section or key
    BadName,       // a section, key or value that the format cannot hold
    WriteFailed,   // the file could not be written; it is unchanged
};

// The value, or nullopt when the file, section or key is missing.
std::optional<std::string> ReadIniValue(const std::string& path, const std::string& section, const std::string& key);
IniResult WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);
IniResult DeleteIniKey(const std::string& path, const std::string& section, const std::string& key);
IniResult DeleteIniSection(const std::string& path, const std::string& section);
// Section names in file order; the keys of one section in file order.
std::vector<std::string> ListIniSections(const std::string& path);
std::vector<std::string> ListIniKeys(const std::string& path, const std::string& section);
