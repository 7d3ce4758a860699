#pragma once
// `ov --check FILE...`: checks macros without running them and prints each
// problem as "file:line: message", the form editors jump from.
#include <string>
#include <vector>

inline constexpr int kCheckClean = 0;
inline constexpr int kCheckFoundErrors = 1;
inline constexpr int kCheckUnreadableFile = 2;

// kCheckUnreadableFile when any file could not be read, else
// kCheckFoundErrors when any had a problem, else kCheckClean.
int CheckMacroFiles(const std::vector<std::string>& files);
