/*
 * Maps a drive letter of either case to its directory in the profile's Drives section; C defaults
 * to "/", non-letters give an empty string.
 */
#include "engine/drive_map.h"

#include "common/profile.h"
#include "common/text_case.h"

std::string MapDriveLetter(char letter) {
    const char upper = ToUpperAscii(letter);
    if (upper < 'A' || upper > 'Z') return {};
    const std::string key = std::string(1, upper) + ":";
    return GetProfileString("Drives", key, upper == 'C' ? "/" : "");
}
