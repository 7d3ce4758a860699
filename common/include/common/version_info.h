#pragma once
// The file version of a Windows program file (.exe, .dll), read from its
// version resource without running or loading anything.
#include <string>
#include <string_view>

// "major.minor.build.revision", or "Unknown" for a file that has no version
// resource or is not a program file at all.
std::string GetVersionInfo4(const char* path);
// The same for a file's bytes.
std::string VersionFromImage(std::string_view image);
