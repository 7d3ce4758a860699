#pragma once
// The application's settings: HKEY_CURRENT_USER\Software\Quorvane\Orvandel\<section>
// in the settings store. Numbers are 32-bit values, texts are
// strings; a value of the other type reads as the default.
#include <string>

inline constexpr const char* kProfileKey = "Software\\Quorvane\\Orvandel";

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue = "");
// True when the value was stored.
bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
bool WriteProfileString(const std::string& section, const std::string& entry,
                        const std::string& value);

// For readers outside the application (the keystroke settings): never fails,
// whatever state the store is in; answers the default when unsure.
int SafeGetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
