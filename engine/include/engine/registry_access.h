#pragma once
// Reading and writing settings by a key path such as
// "HKEY_CURRENT_USER\Software\Company\App", as macros name them.
#include <string>

#include "common/registry.h"

// Splits the root name (the four roots a macro may name, in any case) from
// the sub-key path; 0 for another root.
int TranslateKeyPath(const std::string& path, HKEY& root, std::string& subKey);
// Create the key when missing; non-zero when written.
int WriteToRegistryString(const std::string& key, const std::string& valueName,
                          const std::string& value);
int WriteToRegistryInt(const std::string& key, const std::string& valueName, int value);
// A text value as it is, a number as decimal text; empty for an unknown root,
// key or value, or a value of another type.
std::string ReadFromRegistry(const std::string& key, const std::string& valueName);
