#pragma once
// Questions about files that macros and tasks ask.
#include <ctime>
#include <string>

// True when the path names an existing file or directory. The last part may
// hold the wildcards * and ?, matched without regard to case as Windows
// users expect ("*.*" matches every name, with or without a dot); "." and
// ".." never count. Windows-style paths go through the drive map.
int FileExists(const char* path);

// The time of the last change to the file; false when it cannot be read.
bool GetFileDateTime(const std::string& path, std::time_t& when);

// Whether a file name matches a Windows-style wildcard pattern.
bool MatchesFilePattern(const std::string& name, const std::string& pattern);
