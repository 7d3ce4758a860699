#pragma once
// Drive letters of macros on Linux: settings section "Drives" maps "C:" (any
// letter, either case) to a directory; without a setting, C: is "/" and the
// other letters are not mapped.
#include <string>

// The directory of the drive, or an empty string when the letter is not
// mapped (or is no letter).
std::string MapDriveLetter(char letter);
