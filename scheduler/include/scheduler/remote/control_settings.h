#pragma once
// The settings of remote control, in the user's settings store under
// kControlSettingsKey (each value optional; absent or out of range means the
// default):
//   "MaxConnections"       dword  control connections served at once (64)
//   "MaxLineBytes"         dword  longest command line; longer ones end the
//                                 connection (4096)
//   "AllowLegacyPassword"  dword  1: the old clients' published password is
//                                 taken as well as the secret (0; unsafe: it
//                                 is the same on every machine)
#include <cstddef>
#include <string>

inline constexpr const char* kControlSettingsKey =
    "Software\\Halvernworks\\Tidewatch\\Remote Control";

struct ControlSettings {
    static constexpr std::size_t kDefaultMaxConnections = 64;
    static constexpr std::size_t kDefaultMaxLineBytes = 4096;
    static constexpr int kDefaultIdleTimeoutSeconds = 900;

    std::size_t maxConnections = kDefaultMaxConnections;
    std::size_t maxLineBytes = kDefaultMaxLineBytes;
    bool allowLegacyPassword = false;
    // Not a stored setting: a connection without input for this long ends.
    int idleTimeoutSeconds = kDefaultIdleTimeoutSeconds;
};

ControlSettings LoadControlSettings();
