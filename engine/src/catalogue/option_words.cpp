// The option-word lists of the parameters.
#include "engine/option_words.h"

#include <initializer_list>

#include "common/dsn_collection.h"
#include "common/special_keys.h"
#include "engine/catalogue.h"

namespace {

// Clears the output first, so every list built with Fill replaces whatever the caller passed in.
void Fill(StringArray& out, std::initializer_list<const char*> words) {
    out.clear();
    for (const char* w : words) out.emplace_back(w);
}

// Unlike Fill, keeps the existing entries, so it must come after a Fill to extend that list.
void Append(StringArray& out, std::initializer_list<const char*> words) {
    for (const char* w : words) out.emplace_back(w);
}

}  // namespace

void FillArrayWithOSVersions(StringArray& out) {
    Fill(out, {"Windows 95", "Windows 98", "NT 4.0", "Windows 2000", "Windows XP"});
}
void FillArrayWithWindowStyles(StringArray& out) {
    Fill(out, {"All", "Visible", "Invisible"});
}
void FillArrayWithTrimOptions(StringArray& out) {
    Fill(out, {"Leading", "Trailing", "Both"});
}
void FillArrayWithRunOptions(StringArray& out) {
    Fill(out, {"Normal", "Minimized", "Maximized", "Hidden"});
}
void FillArrayWithButtonCombinations(StringArray& out) {
    Fill(out, {"OK", "OKCancel", "YesNo", "YesNoCancel", "RetryCancel", "AbortRetryIgnore"});
}
void FillArrayWithButtons(StringArray& out) {
    Fill(out, {"OK", "Cancel", "Yes", "No", "Abort", "Retry", "Ignore"});
}
void FillArrayWithFileOperations(StringArray& out) {
    Fill(out, {"Fail", "Overwrite", "Rename", "Skip"});
}
void FillArrayWithMessageBoxIcons(StringArray& out) {
    Fill(out, {"Information", "Exclamation", "Question", "Stop"});
}
void FillArrayWithMouseCommands(StringArray& out) {
    Fill(out, {"Click", "DoubleClick", "Up", "Down"});
}
void FillArrayWithDriveOptions(StringArray& out) {
    Fill(out, {"Type", "VolumeName", "SerialNumber", "FileSystem", "Size", "Free", "PercentUsed"});
}
void FillArrayWithDateTimes(StringArray& out) {
    Fill(out, {"Today", "Tomorrow", "Yesterday", "DayBeforeYesterday", "DayAfterTomorrow",
               "FirstDayThisMonth", "LastDayThisMonth", "OneWeekAgo", "OneWeekFromNow",
               "LastDayPrevMonth", "FirstDayPrevMonth"});
}
void FillArrayWithNumericalBases(StringArray& out) {
    Fill(out, {"Decimal", "Hex", "Binary", "Octal"});
}
void FillArrayWithScripts(StringArray& out) {
    Fill(out, {"VBScript", "JScript"});
}
// A non-zero all appends six more names after the 11 fixed ones, giving 17 entries.
void FillArrayWithSystemInfoConstants(StringArray& out, int all) {
    Fill(out, {"MEMORY_TOTALPHYSICAL", "MEMORY_AVAILPHYSICAL", "MEMORY_TOTALPAGEFILE",
               "MEMORY_AVAILPAGEFILE", "MEMORY_TOTALVIRTUAL", "MEMORY_AVAILVIRTUAL",
               "MEMORY_PERCENTUSED", "DISK_C_SIZE", "DISK_C_FREE", "DISK_X_SIZE", "DISK_X_FREE"});
    if (all)
        Append(out, {"USER_NAME", "COMPUTER_NAME", "SYSTEM_DIR", "WINDOWS_DIR", "OS_VERSION",
                     "DOMAIN_NAME"});
}
// A zero settable appends Directory, System and Temporary, giving 7 entries; a non-zero value
// keeps the first 4.
void FillArrayWithAttributes(StringArray& out, int settable) {
    Fill(out, {"Normal", "ReadOnly", "Hidden", "Archive"});
    if (!settable) Append(out, {"Directory", "System", "Temporary"});
}
void FillArrayWithProgressOptions(StringArray& out) {
    Fill(out, {"TextAndBar", "TextOnly"});
}
void FillArrayWithTopmostOptions(StringArray& out) {
    Fill(out, {"NormalPosition", "TopmostPosition"});
}
void FillArrayWithCancelOptions(StringArray& out) {
    Fill(out, {"NoCancel", "ShowCancel"});
}
void FillArrayWithColors(StringArray& out) {
    Fill(out, {"Red", "Green", "Blue"});
}
void FillArrayWithConnectOptions(StringArray& out) {
    Fill(out, {"Default", "PromptForInfo", "UseVariables"});
}
void FillArrayWithFTPConnectOptions(StringArray& out) {
    Fill(out, {"Active", "Passive"});
}
void FillArrayWithFileProperties(StringArray& out) {
    Fill(out, {"CreateTime", "WriteTime", "AccessTime", "ArchivedFlag", "CompressedFlag",
               "DirectoryFlag", "EncryptedFlag", "HiddenFlag", "NormalFlag", "OfflineFlag",
               "ReadOnlyFlag", "SystemFlag", "TemporaryFlag"});
}

// Each entry is the function name followed by its pattern, e.g. "sqrt(%X)". The list follows the
// table order.
void FillArrayWithMathFunctions(StringArray& out) {
    out.clear();
    for (unsigned i = 0; i < GetMathFunctionCount(); ++i) {
        const OV_MATHFUNCTION* f = GetMathFunctionByIndex(i);
        out.push_back(std::string(f->name) + f->pattern);
    }
}

// Stops at the first index for which the getter returns false. The single key struct is reused,
// and only its name is copied out.
void FillArrayWithSendKeysConstants(StringArray& out) {
    out.clear();
    SENDKEYINFO key{};
    for (unsigned i = 0; GetSpecialSendKeysArrayElement(i, &key); ++i)
        out.emplace_back(key.pszName);
}

// Enumeration ends when the collection returns an empty name, so a query over all sources that
// finds none leaves the list empty.
void FillArrayWithDSNs(StringArray& out) {
    out.clear();
    CDSNCollection sources;
    for (std::string name = sources.GetFirstDSNName(CDSNCollection::kAll); !name.empty();
         name = sources.GetNextDSNName())
        out.push_back(name);
}

// Always the single word "Default"; no connections are enumerated.
void FillArrayWithDialupConnections(StringArray& out) {
    Fill(out, {"Default"});
}
