#pragma once
// The option words that parameters accept. The FillArrayWith functions empty
// the caller's array, then append their words in a fixed order (the editor's
// pick lists); the executor compares parameters with the same words,
// ignoring case.
#include <string>
#include <vector>

using StringArray = std::vector<std::string>;

void FillArrayWithOSVersions(StringArray& out);
void FillArrayWithWindowStyles(StringArray& out);
void FillArrayWithTrimOptions(StringArray& out);
void FillArrayWithRunOptions(StringArray& out);
void FillArrayWithButtonCombinations(StringArray& out);
void FillArrayWithButtons(StringArray& out);
void FillArrayWithFileOperations(StringArray& out);
void FillArrayWithMessageBoxIcons(StringArray& out);
void FillArrayWithMouseCommands(StringArray& out);
void FillArrayWithDriveOptions(StringArray& out);
void FillArrayWithDateTimes(StringArray& out);
void FillArrayWithNumericalBases(StringArray& out);
void FillArrayWithScripts(StringArray& out);
// With `all`, the six text constants (user, computer, ...) follow the numbers.
void FillArrayWithSystemInfoConstants(StringArray& out, int all);
// With `settable` zero, the three attributes that cannot be set follow too.
void FillArrayWithAttributes(StringArray& out, int settable);
void FillArrayWithProgressOptions(StringArray& out);
void FillArrayWithTopmostOptions(StringArray& out);
void FillArrayWithCancelOptions(StringArray& out);
void FillArrayWithColors(StringArray& out);
void FillArrayWithConnectOptions(StringArray& out);
void FillArrayWithFTPConnectOptions(StringArray& out);
void FillArrayWithFileProperties(StringArray& out);
// "cos(%X)", "logb(%X,%BASE)", "pi()", ... in table order.
void FillArrayWithMathFunctions(StringArray& out);
// The names of the special keys of the keystroke language, in table order.
void FillArrayWithSendKeysConstants(StringArray& out);
// The ODBC data source names, as the driver manager lists them.
void FillArrayWithDSNs(StringArray& out);
// "Default" and the dial-up phone-book entries; Linux has no phone book, so
// the list is "Default" alone.
void FillArrayWithDialupConnections(StringArray& out);

// Words the executor accepts that no fill function lists.
namespace ovword {
inline constexpr const char* kAlways = "Always";
inline constexpr const char* kOnlyIfUnique = "OnlyIfUnique";
inline constexpr const char* kTrue = "TRUE";
inline constexpr const char* kFalse = "FALSE";
inline constexpr const char* kIncludeChildren = "IncludeChildren";
inline constexpr const char* kExcludeChildren = "ExcludeChildren";
inline constexpr const char* kEnableWildcards = "EnableWildcards";
inline constexpr const char* kDisableWildcards = "DisableWildcards";
inline constexpr const char* kEnableRegExWildcards = "EnableRegExWildcards";
inline constexpr const char* kDisableRegExWildcards = "DisableRegExWildcards";
inline constexpr const char* kDateTime = "DateTime";
inline constexpr const char* kDateOnly = "DateOnly";
inline constexpr const char* kTimeOnly = "TimeOnly";
inline constexpr const char* kAscii = "Ascii";
inline constexpr const char* kBinary = "Binary";
inline constexpr const char* kOn = "On";
inline constexpr const char* kOff = "Off";
inline constexpr const char* kIndex = "Index";
inline constexpr const char* kValue = "Value";
inline constexpr const char* kCaseSensitive = "CaseSensitive";
inline constexpr const char* kCaseInsensitive = "CaseInsensitive";
inline constexpr const char* kNone = "None";
inline constexpr const char* kDriveNoRoot = "No Root";
inline constexpr const char* kDriveRemovable = "Removable";
inline constexpr const char* kDriveNetwork = "Network";
inline constexpr const char* kDriveLocalDisk = "Local Disk";
inline constexpr const char* kDriveCompactDisc = "Compact Disc";
inline constexpr const char* kDriveRamDisk = "RAM Disk";
inline constexpr const char* kIconError = "Error";
inline constexpr const char* kNT351 = "NT 3.51";
}  // namespace ovword
