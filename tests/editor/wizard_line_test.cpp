// The Command Wizard's line logic without a window: writing fields as a line
// (quotes, "%" prefixes, kept empty parameters, per-command rules), reading a
// line back, obsolete commands, secrets, the input aid of every parameter.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/password_scramble.h"
#include "common/special_keys.h"
#include "common/text_case.h"
#include "engine/input_aids.h"
#include "support/isolated_settings.h"
#include "wizard/command_names.h"
#include "wizard/line_builder.h"
#include "wizard/line_loader.h"
#include "wizard/secret_fields.h"
#include "wizard_samples.h"

namespace {

// Checks, without any window, that WizardFields become macro lines through ComposeLine and come
// back through LoadLineIntoFields, with the small helpers here building fields and composing them
// under an expectation. The round-trip test fills every addable catalogue command from
// wizardtest::SampleFields, then composes, loads and composes again, so the writer and the reader
// must agree on every command. Table tests pin single writing rules, refusals and the rewriting of
// obsolete lines. The secret tests run ScrambleSecrets before composing and RevealSecrets after
// loading, each inside its own IsolatedSettings, and the remaining tests cover input aids, the key
// picker, the sorted command list, pointer parameters and math hints.
WizardFields Fields(std::string command, std::string p1 = {}, std::string p2 = {},
                    std::string p3 = {}, std::string p4 = {}) {
    WizardFields f;
    f.command = std::move(command);
    f.params = {std::move(p1), std::move(p2), std::move(p3), std::move(p4)};
    return f;
}

// EXPECT_TRUE only records a failure, so the line is returned even when ComposeLine refused; the
// message names the command and the error text so the failing row can be found.
std::string Compose(const WizardFields& fields) {
    std::string line, error;
    EXPECT_TRUE(ComposeLine(fields, line, error)) << fields.command << ": " << error;
    return line;
}

// Picks the commands the round-trip test fills; that test's final count must equal the size of
// WizardCommandNames, so this filter and that list have to select the same commands.
bool IsAddable(const OV_COMMAND& c) {
    return !IsObsolete(c.id) && !IsWizardId(c.id);
}

TEST(WizardLine, EveryCommandWrittenFromSamplesReadsBackToTheSameLine) {
    int checked = 0;
    for (unsigned i = 0; i < GetCommandCount(); ++i) {
        const OV_COMMAND& command = *GetCommandByIndex(i);
        if (!IsAddable(command)) continue;
        SCOPED_TRACE(command.name);
        const std::string line = Compose(wizardtest::SampleFields(command));
        ASSERT_FALSE(line.empty());
        // Reading the composed line must give back the same command name and fields that compose
        // to identical text; any difference in quoting or in dropped empty parameters shows up
        // here.
        const LoadedLine loaded = LoadLineIntoFields(line);
        EXPECT_FALSE(loaded.convertedObsolete);
        EXPECT_EQ(loaded.fields.command, command.name);
        EXPECT_EQ(Compose(loaded.fields), line);
        ++checked;
    }
    EXPECT_EQ(static_cast<size_t>(checked), WizardCommandNames().size());
}

struct WriteCase {
    const char* what;
    WizardFields fields;
    const char* line;
};

// Each row pairs fields with the exact line expected. The rows pin rules the descriptors alone do
// not show: a % is added to a result variable written without one, but a lone % is quoted as text;
// empty middle parameters are kept while trailing empty ones are dropped, except where a command
// keeps them, as with PutVar's value; drive letters are upper-cased; a parameter equal to the
// command's default choice is left out; and inner quotes are written unescaped.
TEST(WizardLine, WritesParametersByTheirDescriptors) {
    const WriteCase cases[] = {
        {"result variable gets its %", Fields("Decrement", "COUNT"), "Decrement(%COUNT)"},
        {"result variable keeps its %", Fields("Decrement", "%COUNT"), "Decrement(%COUNT)"},
        {"variable reference unquoted", Fields("MessageBox", "%X"), "MessageBox(%X)"},
        {"text quoted", Fields("MessageBox", "X"), "MessageBox(\"X\")"},
        {"a lone % is text", Fields("MessageBox", "%"), "MessageBox(\"%\")"},
        {"PutVar keeps an empty value", Fields("PutVar", "V"), "PutVar(%V,\"\")"},
        {"GetFromRegistry keeps an empty name", Fields("GetFromRegistry", "HKEY", "", "V"),
         "GetFromRegistry(\"HKEY\",\"\",%V)"},
        {"empty middle quoted parameter kept", Fields("UseDSN", "src", "", "pw"),
         "UseDSN(\"src\",\"\",\"pw\")"},
        {"empty middle bare parameter kept", Fields("FindFile", "x.txt", "", "R"),
         "FindFile(x.txt,,%R)"},
        {"trailing empty parameters dropped", Fields("UseDSN", "src", "", ""), "UseDSN(\"src\")"},
        {"date format quoted though it starts with %", Fields("GetDateTime", "D", "%d"),
         "GetDateTime(%D,\"%d\")"},
        {"file date format quoted", Fields("GetFileDateTime", "D", "f", "%H"),
         "GetFileDateTime(%D,\"f\",\"%H\")"},
        {"drive letter", Fields("GetDriveInfo", "c", "Type", "V"), "GetDriveInfo(\"C:\",Type,%V)"},
        {"map drive cut to its letter", Fields("MapDrive", "k:", "/srv"),
         "MapDrive(\"K\",\"/srv\")"},
        {"AddList default left out", Fields("AddList", "v", "always"), "AddList(\"v\")"},
        {"AddList other choice kept", Fields("AddList", "v", "OnlyIfUnique"),
         "AddList(\"v\",OnlyIfUnique)"},
        {"MessageBox default icon left out", Fields("MessageBox", "hi", "Information"),
         "MessageBox(\"hi\")"},
        {"ChooseDateTime default choice left out", Fields("ChooseDateTime", "When?", "DateTime"),
         "ChooseDateTime(\"When?\")"},
        {"ChooseDateTime prompt kept", Fields("ChooseDateTime", "DateTime", "DateOnly"),
         "ChooseDateTime(\"DateTime\",DateOnly)"},
        {"caps lock beyond On", Fields("SetCapsLock", "Yes"), "SetCapsLock(Off)"},
        {"dial default left out", Fields("InternetDial", "Default"), "InternetDial()"},
        {"keyword without parameters is bare", Fields("Break"), "Break"},
        {"keyword with parameters keeps them", Fields("GoTo", ":Top"), "GoTo(\":Top\")"},
        {"bare parameters trimmed", Fields("Delay", " 500 "), "Delay(500)"},
        {"nested command bare", Fields("If", "WindowActive(\"x\")", "Beep()"),
         "If(WindowActive(\"x\"),Beep())"},
        {"negation kept",
         [] {
             // Fields has no argument for negation, so this row builds its fields in a lambda and
             // sets negated there; the composer then puts ! before the command.
             WizardFields f = Fields("WindowActive", "Editor");
             f.negated = true;
             return f;
         }(),
         "!WindowActive(\"Editor\")"},
        {"comment", Fields("Comment", "check, then go"), "// check, then go"},
        {"label gets its colon", Fields("Label", "  Start "), ":Start"},
        {"label keeps its colon", Fields("Label", ":Start"), ":Start"},
        {"nothing escaped", Fields("MessageBox", "say \"hi\" now"),
         "MessageBox(\"say \"hi\" now\")"},
    };
    // Rows are checked independently, and the row's description goes into the failure message.
    for (const WriteCase& c : cases) EXPECT_EQ(Compose(c.fields), c.line) << c.what;
}

struct RefusalCase {
    const char* what;
    WizardFields fields;
    const char* error;
};

// Each row expects ComposeLine to return false with an error that contains the listed text,
// matched as a substring. An inner quote is accepted when plain text follows it, but refused when
// a comma or closing parenthesis follows, because either would end the quoted text early when the
// line is read back.
TEST(WizardLine, RefusesWhatCannotBeWrittenFaithfully) {
    const RefusalCase cases[] = {
        {"unknown command", Fields("NoSuchCommand", "x"), kCommandNotRecognized},
        {"quote then comma ends the text early", Fields("MessageBox", "a\",b"), "Parameter 1"},
        {"quote then parenthesis", Fields("MessageBox", "a\") b"), "Parameter 1"},
        {"comma splits a bare parameter", Fields("Delay", "1,2"), "Parameter 1"},
        {"line break", Fields("MessageBox", "one\ntwo"), "line break"},
        {"line break in a comment", Fields("Comment", "one\rtwo"), "line break"},
        {"too many parameters", Fields("Beep", "", "x"), kSyntaxCheckFailed},
        {"nested command unknown", Fields("If", "Nonsense()", "Beep()"), kSyntaxCheckFailed},
    };
    for (const RefusalCase& c : cases) {
        // Starting the line with a known value lets the failure message show anything ComposeLine
        // wrote despite refusing.
        std::string line = "untouched", error;
        EXPECT_FALSE(ComposeLine(c.fields, line, error)) << c.what << " wrote " << line;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

struct LoadCase {
    const char* line;
    WizardFields fields;
    bool converted;
};

// Each row gives a line, the command and four fields it must load into, and whether loading
// rewrote an obsolete command. Leading spaces and the comment marker are stripped, but labels keep
// their colons. Obsolete If forms become If with the comparison as a nested command. The mouse and
// response forms move their meaning into a leading choice parameter, so ResponseOk() loads as
// Response with OK.
TEST(WizardLine, ReadsLinesIntoFieldsAndRewritesObsoleteCommands) {
    const LoadCase cases[] = {
        {"   //   a note", Fields("Comment", "a note"), false},
        {"  :Start", Fields("Label", ":Start"), false},
        {"::x", Fields("Label", "::x"), false},
        {"MessageBox(\"a, b\",Error)", Fields("MessageBox", "a, b", "Error"), false},
        {"FindFile(x,,%R)", Fields("FindFile", "x", "", "%R"), false},
        {"IfLessThan(%A,5,Beep())", Fields("If", "LessThan(%A,5)", "Beep()"), true},
        {"IfMoreThan(1,%B,Beep())", Fields("If", "MoreThan(1,%B)", "Beep()"), true},
        {"IfEquals(\"a b\",\"%c\",GoTo(:x))", Fields("If", "Equals(\"a b\",\"%c\")", "GoTo(:x)"),
         true},
        {"MessageBoxOkCancel(\"Go?\",Question)",
         Fields("MessageBoxEx", "Go?", "Question", "OKCancel"), true},
        {"MouseClickScreen(10,20)", Fields("MouseLeftButton", "Click", "10", "20"), true},
        {"MouseDblClickScreen(1,2)", Fields("MouseLeftButton", "DoubleClick", "1", "2"), true},
        {"ResponseOk()", Fields("Response", "OK"), true},
        {"ResponseCancel", Fields("Response", "Cancel"), true},
    };
    for (const LoadCase& c : cases) {
        const LoadedLine loaded = LoadLineIntoFields(c.line);
        EXPECT_EQ(loaded.fields.command, c.fields.command) << c.line;
        EXPECT_EQ(loaded.fields.params, c.fields.params) << c.line;
        EXPECT_EQ(loaded.convertedObsolete, c.converted) << c.line;
    }
}

// Composing the fields loaded from an obsolete line must give the successor's syntax. Compose
// expects ComposeLine to succeed, so each row also passes the syntax check.
TEST(WizardLine, ConvertedObsoleteLinesPassTheSyntaxCheckWithTheirMeaning) {
    const std::pair<const char*, const char*> cases[] = {
        {"IfEquals(\"a b\",%C,Beep())", "If(Equals(\"a b\",%C),Beep())"},
        {"IfLessThan(%A,5,Beep())", "If(LessThan(%A,5),Beep())"},
        {"MouseClickScreen(10,20)", "MouseLeftButton(Click,10,20)"},
        {"ResponseOk()", "Response(OK)"},
    };
    for (const auto& [old, successor] : cases)
        EXPECT_EQ(Compose(LoadLineIntoFields(old).fields), successor) << old;
}

// The ! prefix is read into negated rather than into the command name, and composing writes it
// back.
TEST(WizardLine, NegatedLineKeepsItsExclamationMark) {
    const LoadedLine loaded = LoadLineIntoFields("!WindowActive(\"Editor\")");
    EXPECT_TRUE(loaded.fields.negated);
    EXPECT_EQ(loaded.fields.command, "WindowActive");
    EXPECT_EQ(Compose(loaded.fields), "!WindowActive(\"Editor\")");
}

// Only four parameter fields exist, so of Beep's six arguments the last two are counted in
// extraParameters.
TEST(WizardLine, KeepsParametersBeyondTheFourthCounted) {
    const LoadedLine loaded = LoadLineIntoFields("Beep(1,2,3,4,5,6)");
    EXPECT_EQ(loaded.extraParameters, 2);
}

// Param is 1-based: Param(1) is the host and Param(3) the password. Scrambling leaves the host as
// it was and removes the clear password from its field. The composed line carries only the
// scrambled form, and RevealSecrets on the reloaded fields restores the clear text.
TEST(WizardSecrets, StoredOnlyScrambledAndShownInClear) {
    testsupport::IsolatedSettings settings;
    const OV_COMMAND& command = *GetCommandByName("ImpersonateUser");
    WizardFields fields = Fields("ImpersonateUser", "host", "me", "s3cret");
    std::string error;
    ASSERT_TRUE(ScrambleSecrets(command, fields, error)) << error;
    EXPECT_EQ(fields.Param(1), "host");
    EXPECT_EQ(fields.Param(3).find("s3cret"), std::string::npos);
    const std::string line = Compose(fields);
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    WizardFields shown = LoadLineIntoFields(line).fields;
    RevealSecrets(command, shown);
    EXPECT_EQ(shown.Param(3), "s3cret");
}

// Checks the boundary at kMaxPasswordLength. One character more is refused with an error naming
// the limit of 32, while exactly the limit is accepted and replaced by its scrambled form.
TEST(WizardSecrets, TooLongPasswordRefusedNeverLeftInClear) {
    testsupport::IsolatedSettings settings;
    const OV_COMMAND& command = *GetCommandByName("ImpersonateUser");
    const std::string tooLong(kMaxPasswordLength + 1, 'p');
    const std::string longest(kMaxPasswordLength, 'p');
    WizardFields fields = Fields("ImpersonateUser", "host", "me", tooLong);
    std::string error;
    EXPECT_FALSE(ScrambleSecrets(command, fields, error));
    EXPECT_NE(error.find("longer than 32"), std::string::npos) << error;
    fields.Param(3) = longest;
    EXPECT_TRUE(ScrambleSecrets(command, fields, error)) << error;
    EXPECT_NE(fields.Param(3), longest);
}

// RevealSecrets leaves a field whose text cannot be unscrambled as it is, instead of clearing or
// replacing it; the whole parameter list is compared with the copy taken before.
TEST(WizardSecrets, TextThatDoesNotUnscrambleIsShownAsItIs) {
    testsupport::IsolatedSettings settings;
    WizardFields fields = Fields("ImpersonateUser", "host", "me", "<" + std::string(64, 'A') + ">");
    const WizardFields before = fields;
    RevealSecrets(*GetCommandByName("ImpersonateUser"), fields);
    EXPECT_EQ(fields.params, before.params);
}

// Runs over the whole catalogue, obsolete commands included. An input-aid code of 0 means the
// parameter has no aid; option lists must offer words, and file pickers must offer filters.
TEST(WizardInputAids, EveryParameterOfTheCatalogueHasAWorkingInput) {
    for (unsigned i = 0; i < GetCommandCount(); ++i) {
        const OV_COMMAND& command = *GetCommandByIndex(i);
        for (int n = 1; n <= kWizardParamCount; ++n) {
            const std::uint32_t code = ParamInputAid(command.Param(n));
            if (code == 0) continue;
            const InputAid aid = InputAidFor(code);
            SCOPED_TRACE(std::string(command.name) + " parameter " + std::to_string(n));
            // The data-source list depends on the machine's ODBC setup.
            if (aid.kind == AidKind::kOptionList && code != 0x17)
                EXPECT_FALSE(OptionWordsFor(code).empty());
            if (aid.kind == AidKind::kOpenFile) EXPECT_FALSE(aid.fileFilters.empty());
        }
    }
}

// Every entry of the key chooser, in the order of the special-keys array, must insert that key's
// template text through KeystrokeTemplate, never the single character of its key code. The lookup
// ignores case, so "enter" gives ~, and an unknown name gives an empty string.
TEST(WizardInputAids, KeyPickerInsertsKeyNamesNeverKeyCodes) {
    const InputAid aid = InputAidFor(0x3B);
    ASSERT_EQ(aid.kind, AidKind::kKeystroke);
    const std::vector<std::string> keys = ChooserEntries(aid);
    ASSERT_EQ(keys.size(), static_cast<size_t>(GetSpecialSendKeysArraySize()));
    for (unsigned i = 0; i < keys.size(); ++i) {
        SENDKEYINFO key{};
        ASSERT_TRUE(GetSpecialSendKeysArrayElement(i, &key));
        const std::string inserted = KeystrokeTemplate(keys[i]);
        EXPECT_EQ(inserted, key.pszTemplate) << keys[i];
        EXPECT_NE(inserted, std::string(1, static_cast<char>(key.nKeyCode))) << keys[i];
    }
    EXPECT_EQ(KeystrokeTemplate("Backspace"), "{bksp}");
    EXPECT_EQ(KeystrokeTemplate("enter"), "~");
    EXPECT_EQ(KeystrokeTemplate("no such key"), "");
}

// The list is sorted case-insensitively through LowerAscii and holds no obsolete command. It names
// If exactly once, and the obsolete IfEquals form does not appear.
TEST(WizardCommandList, SortedWithoutObsoleteCommands) {
    const std::vector<std::string> names = WizardCommandNames();
    ASSERT_FALSE(names.empty());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return LowerAscii(a) < LowerAscii(b);
    }));
    for (const std::string& name : names)
        EXPECT_FALSE(IsObsolete(GetCommandByName(name)->id)) << name;
    EXPECT_EQ(std::count(names.begin(), names.end(), "IfEquals"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "If"), 1);
}

// PointerParameters gives the 1-based numbers of the x and y parameters that take the pointer
// position, matching names regardless of case; commands without coordinates give nullopt. Button
// commands use parameters 2 and 3 because parameter 1 holds the click choice, as in
// MouseLeftButton(Click,10,20).
TEST(WizardCommandList, PointerPositionGoesToTheCoordinateParameters) {
    const std::pair<const char*, std::optional<std::pair<int, int>>> cases[] = {
        {"MouseMoveTo", std::make_pair(1, 2)},
        {"mouserollto", std::make_pair(1, 2)},
        {"GetPixelColor", std::make_pair(1, 2)},
        {"MouseLeftButton", std::make_pair(2, 3)},
        {"MouseMiddleButton", std::make_pair(2, 3)},
        {"MouseRightButton", std::make_pair(2, 3)},
        {"MessageBox", std::nullopt},
    };
    for (const auto& [command, expected] : cases)
        EXPECT_EQ(PointerParameters(command), expected) << command;
}

// The hint is looked up from the name before any parenthesis, regardless of case, so cos(%X) and
// COS both give the cosine description; an unknown name gives an empty string.
TEST(WizardCommandList, MathFunctionHintNamesTheFunctionBeforeItsParenthesis) {
    const OV_MATHFUNCTION* cosine = GetMathFunctionByName("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(MathFunctionHint("cos(%X)"), cosine->description);
    EXPECT_EQ(MathFunctionHint("COS"), cosine->description);
    EXPECT_EQ(MathFunctionHint("nosuch(1)"), "");
}

}  // namespace
