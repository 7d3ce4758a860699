#pragma once
// The text form of a settings hive, in the style of REGEDIT4:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Quorvane\Orvandel\System]
//   "ErrorLog"="error.log"            string; \\ and \" are the only escapes
//   "KeyDelay"=dword:00000001         32-bit number
//   "Blob"=hex:01,02,ff               binary
//   "Odd"=hex(1):61,0a,62             a value of type 1 holding bytes that a
//                                     quoted string cannot show (CR, LF, ...)
//   @="..."                           the key's default value
//
//   ; end of settings
//
// Hex lists may continue on the next line after a trailing backslash. The
// closing comment is required: a file without it was cut short, and is
// treated as damaged rather than read as a smaller set of settings.
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_types.h"

namespace platform::registry {

inline constexpr std::string_view kHiveFileHeader = "REGEDIT4";
inline constexpr std::string_view kHiveFileTrailer = "; end of settings";

struct ParseOutcome {
    bool ok = true;
    std::size_t line = 0;  // 1-based line of the first fault
    std::string reason;
};

// Parses a whole file. On failure `out` holds what was read before the fault.
ParseOutcome ParseHiveText(std::string_view text, Hive hive, HiveData& out);

std::string FormatHiveText(const HiveData& data, Hive hive);
// The text of one key as FormatHiveText writes it ("" for a root without
// values), and the whole file around such texts in key order: a writer that
// keeps the texts of unchanged keys formats only what changed.
std::string FormatKeyText(const Key& key, Hive hive);
std::string JoinHiveText(std::size_t keyTextBytes, const std::vector<const std::string*>& keyTexts);

}  // namespace platform::registry
