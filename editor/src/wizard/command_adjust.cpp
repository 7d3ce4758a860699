/*
 * Rewrites a wizard line's parameter texts in place before the line is composed. Every parameter
 * flagged as a result variable first gets a leading "%". Then every table entry whose command
 * matches the command's name, ignoring case, applies its rule to the fields.
 */
#include "wizard/command_adjust.h"

#include <algorithm>
#include <string_view>

#include "common/text_case.h"

namespace {

using Rule = void (*)(WizardFields&);

bool Is(const std::string& text, std::string_view word) {
    return EqualsNoCase(text, word);
}

void ClearWhen(std::string& text, std::string_view defaultWord) {
    if (Is(text, defaultWord)) text.clear();
}

// Case-insensitive ordering as the C library's stricmp gives it.
int CompareNoCase(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(ToLowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(ToLowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void FindFileRule(WizardFields& f) {
    if (f.Param(1).empty()) f.Param(1) = "PATH";
}
void AddListRule(WizardFields& f) {
    ClearWhen(f.Param(2), "Always");
}
// The date-and-time choice is parameter 2; parameter 1 is the prompt, which
// may well read "DateTime".
void ChooseDateTimeRule(WizardFields& f) {
    ClearWhen(f.Param(2), "DateTime");
}
void DriveInfoRule(WizardFields& f) {
    std::string& drive = f.Param(1);
    // Keeps only the first character, upper-cased, with a colon: "d" and "c:\\" become "D:" and
    // "C:". Empty stays empty.
    if (!drive.empty()) drive = std::string(1, ToUpperAscii(drive[0])) + ":";
}
void CapsLockRule(WizardFields& f) {
    // Anything ordering after "On" becomes "Off". For example, "Yes" ('y' > 'o') or "Onx" (longer
    // than "On") become "Off", while "On", "Off", "1" and empty stay as they are.
    if (CompareNoCase(f.Param(1), "On") > 0) f.Param(1) = "Off";
}
void MapDriveRule(WizardFields& f) {
    std::string& drive = f.Param(1);
    for (char& c : drive) c = ToUpperAscii(c);
    // Upper-cases the text and keeps one letter: "e:" becomes "E", and "e" becomes "E".
    if (drive.size() >= 2) drive.resize(1);
}
void MessageBoxRule(WizardFields& f) {
    ClearWhen(f.Param(2), "Information");
}
void InternetDialRule(WizardFields& f) {
    ClearWhen(f.Param(1), "Default");
}

struct CommandRule {
    const char* command;
    Rule rule;
};

// The loop over this table does not stop at a match, so each entry naming the command runs.
constexpr CommandRule kRules[] = {
    {"FindFile", FindFileRule},
    {"AddList", AddListRule},
    {"ChooseDateTime", ChooseDateTimeRule},
    {"GetDriveInfo", DriveInfoRule},
    {"SetCapsLock", CapsLockRule},
    {"MapDrive", MapDriveRule},
    {"UnmapDrive", MapDriveRule},
    {"MessageBox", MessageBoxRule},
    {"InternetDial", InternetDialRule},
};

}  // namespace

void AdjustParameters(const OV_COMMAND& command, WizardFields& fields) {
    for (int n = 1; n <= kWizardParamCount; ++n) {
        std::string& text = fields.Param(n);
        // Only non-empty texts not already starting with "%" get the prefix, so applying this
        // twice adds no second "%".
        if ((command.Param(n) & kParamResultVariable) && !text.empty() && text[0] != '%')
            text.insert(0, "%");
    }
    for (const CommandRule& r : kRules)
        if (EqualsNoCase(command.name, r.command)) r.rule(fields);
}
