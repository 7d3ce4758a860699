/*
 * Turns a parameter's aid code into the input helper the macro editor offers for it. That helper
 * can be an option list, a file chooser with filters, a directory or window picker, or a chooser
 * filled at run time. InputAidFor checks the ListAids table before its switch, so any code listed
 * there is an option list, whatever the switch says. OptionWordsFor later gets that list's words
 * from the same table entry. ChooserEntries fills the lists for the aid kinds whose entries are
 * only known at run time, and KeystrokeTemplate looks up a special key's template by its name.
 */
#include "engine/input_aids.h"

#include "common/drive_map.h"
#include "common/printers.h"
#include "common/special_keys.h"
#include "common/text_case.h"
#include "engine/option_words.h"

namespace {

using Filler = void (*)(StringArray&);

// When fill is non-null it supplies the words and the words vector is ignored; when fill is null,
// words holds the fixed list.
struct ListAid {
    std::uint32_t code;
    Filler fill;
    std::vector<std::string> words;
};

void SettableAttributes(StringArray& out) {
    FillArrayWithAttributes(out, 0);
}
void AllAttributes(StringArray& out) {
    FillArrayWithAttributes(out, 1);
}

// Built once on first use as a function-local static, so the pointers that FindListAid returns
// stay valid for the rest of the program.
const std::vector<ListAid>& ListAids() {
    static const std::vector<ListAid> aids = {
        {0x04, FillArrayWithOSVersions, {}},
        {0x05, FillArrayWithWindowStyles, {}},
        {0x06, FillArrayWithTrimOptions, {}},
        {0x07, FillArrayWithDateTimes, {}},
        {0x08, FillArrayWithMessageBoxIcons, {}},
        {0x09, FillArrayWithFileOperations, {}},
        {0x0B, FillArrayWithRunOptions, {}},
        {0x12, nullptr, {ovword::kAlways, ovword::kOnlyIfUnique}},
        {0x14, nullptr, {ovword::kDateTime, ovword::kDateOnly, ovword::kTimeOnly}},
        {0x15, nullptr, {ovword::kAscii, ovword::kBinary}},
        {0x17, FillArrayWithDSNs, {}},
        {0x19, nullptr, {ovword::kOn, ovword::kOff}},
        {0x1D, nullptr, {ovword::kTrue, ovword::kFalse}},
        {0x1E,
         nullptr,
         {ovword::kIncludeChildren, ovword::kExcludeChildren, ovword::kEnableWildcards,
          ovword::kDisableWildcards, ovword::kEnableRegExWildcards,
          ovword::kDisableRegExWildcards}},
        {0x1F, FillArrayWithButtonCombinations, {}},
        {0x20, FillArrayWithButtons, {}},
        {0x21, nullptr, {ovword::kIndex, ovword::kValue}},
        {0x22, FillArrayWithMouseCommands, {}},
        {0x23, FillArrayWithDialupConnections, {}},
        {0x24, nullptr, {ovword::kCaseSensitive, ovword::kCaseInsensitive}},
        {0x25, FillArrayWithDriveOptions, {}},
        {0x26, SettableAttributes, {}},
        {0x27, AllAttributes, {}},
        {0x2A, FillArrayWithNumericalBases, {}},
        {0x2B, FillArrayWithScripts, {}},
        {0x2C, FillArrayWithProgressOptions, {}},
        {0x2D, FillArrayWithTopmostOptions, {}},
        {0x2E, FillArrayWithCancelOptions, {}},
        {0x2F, FillArrayWithColors, {}},
        {0x3A, FillArrayWithConnectOptions, {}},
        {0x3C, FillArrayWithFTPConnectOptions, {}},
        {0x3E, FillArrayWithFileProperties, {}},
    };
    return aids;
}

// Linear scan that returns the first entry with a matching code, or null when no entry matches.
const ListAid* FindListAid(std::uint32_t code) {
    for (const ListAid& aid : ListAids())
        if (aid.code == code) return &aid;
    return nullptr;
}

constexpr const char* kAllFiles = "All Files (*)";

// The filters are shown in the order given, so the first one is the default, e.g. "WAV Files
// (*.wav)" comes before "All Files (*)".
InputAid FileAid(std::vector<std::string> filters) {
    InputAid aid;
    aid.kind = AidKind::kOpenFile;
    aid.fileFilters = std::move(filters);
    return aid;
}

InputAid KindAid(AidKind kind) {
    InputAid aid;
    aid.kind = kind;
    return aid;
}

// The flag picks the list that ChooserEntries builds: false gives the 11 memory and disk names,
// true adds 6 more for 17.
InputAid SystemValueAid(bool all) {
    InputAid aid = KindAid(AidKind::kSystemValue);
    aid.allSystemValues = all;
    return aid;
}

// Always 26 entries from "A:" to "Z:", without checking which drives exist.
std::vector<std::string> DriveLetters() {
    std::vector<std::string> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) drives.push_back(std::string(1, letter) + ":");
    return drives;
}

}  // namespace

// A code found neither in ListAids nor in the switch, e.g. 0x1B, returns a default-constructed
// InputAid. Code 0x13 has no "All Files" fallback filter.
InputAid InputAidFor(std::uint32_t code) {
    if (FindListAid(code)) return KindAid(AidKind::kOptionList);
    switch (code) {
        case 0x01:
            return FileAid({kAllFiles});
        case 0x02:
            return KindAid(AidKind::kDirectory);
        case 0x03:
            return KindAid(AidKind::kActiveWindow);
        case 0x0A:
            return SystemValueAid(false);
        case 0x0C:
            return FileAid({"Orvandel Files (*.ov)", kAllFiles});
        case 0x0D:
            return KindAid(AidKind::kNestedCommand);
        case 0x0E:
            return SystemValueAid(true);
        case 0x0F:
            return FileAid({"WAV Files (*.wav)", kAllFiles});
        case 0x10:
            return FileAid({"Programs and Scripts (*.sh *.py *.pl *.desktop)", kAllFiles});
        case 0x11:
            return FileAid({"INI Files (*.ini)", kAllFiles});
        case 0x13:
            return FileAid({"Tidewatch Schedules (*.tdw)"});
        case 0x16:
            return FileAid({"SQL Files (*.sql)", kAllFiles});
        case 0x18:
            return KindAid(AidKind::kMacroLabel);
        case 0x1A:
            return FileAid({kAllFiles});
        case 0x1C:
            return KindAid(AidKind::kSuggestedLabel);
        case 0x28:
            return KindAid(AidKind::kPrinter);
        case 0x29:
            return KindAid(AidKind::kDrive);
        case 0x3B:
            return KindAid(AidKind::kKeystroke);
        case 0x3D:
            return KindAid(AidKind::kMathFunction);
        default:
            return {};
    }
}

// Returns an empty list for codes outside ListAids. A filler runs again on every call, so lists
// such as the DSNs are read fresh each time.
std::vector<std::string> OptionWordsFor(std::uint32_t code) {
    const ListAid* aid = FindListAid(code);
    if (aid == nullptr) return {};
    if (aid->fill == nullptr) return aid->words;
    StringArray words;
    aid->fill(words);
    return words;
}

// A fixed list of 16 labels, each with the leading colon that macro labels use.
std::vector<std::string> SuggestedLabels() {
    return {":Top",   ":Bottom",  ":Start", ":End",  ":Main", ":Error", ":Quit", ":Exit",
            ":Abort", ":Cleanup", ":Sub1",  ":Sub2", ":Sub3", ":Sub4",  ":Sub5", ":TrickyBit"};
}

// Only five kinds produce entries here; every other kind, such as kOpenFile, gets an empty list.
std::vector<std::string> ChooserEntries(const InputAid& aid) {
    StringArray entries;
    switch (aid.kind) {
        case AidKind::kSystemValue:
            FillArrayWithSystemInfoConstants(entries, aid.allSystemValues ? 1 : 0);
            break;
        case AidKind::kPrinter:
            entries = EnumPrinters();
            break;
        case AidKind::kDrive:
            entries = DriveLetters();
            break;
        case AidKind::kKeystroke:
            FillArrayWithSendKeysConstants(entries);
            break;
        case AidKind::kMathFunction:
            FillArrayWithMathFunctions(entries);
            break;
        default:
            break;
    }
    return entries;
}

// Walks the special send-keys array until the getter returns false, comparing names without regard
// to case. A matching key whose template is null returns "", the same as no match.
std::string KeystrokeTemplate(const std::string& name) {
    SENDKEYINFO key{};
    for (unsigned i = 0; GetSpecialSendKeysArrayElement(i, &key); ++i)
        if (EqualsNoCase(key.pszName, name)) return key.pszTemplate ? key.pszTemplate : "";
    return {};
}
