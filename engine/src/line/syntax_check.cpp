// The syntax check of a line against the catalogue.
#include "engine/macro_errors.h"
#include "engine/macro_line.h"
#include "line/syntax_limits.h"

namespace {

// Returns 1, or 0 with errorCode set. Comment, label and blank lines always pass with code 0.
int Check(std::string_view line, int& errorCode, int depth) {
    errorCode = 0;
    if (IsComment(line) || IsLabel(line) || IsBlank(line)) return 1;
    // Nested commands nest no deeper than this, so that If(If(If(... cannot
    // exhaust the stack (nor repeat the quadratic work of re-parsing).
    if (depth > kMaxCommandNesting || line.size() > kMaxLineBytes) {
        errorCode = kMacroErrorInvalidCommand;
        return 0;
    }
    // Parsing with translation replaces variable parameters with their values, so the check
    // creates any missing variables as a side effect.
    const CMacroCommand command(line, true);
    const OV_COMMAND* record = command.GetCommand();
    if (record == nullptr || IsWizardId(record->id)) {
        errorCode = kMacroErrorInvalidCommand;
        return 0;
    }
    const int given = command.GetNumberOfParameters();
    // All four catalogue slots are checked for a required parameter before any given parameter is
    // checked for support.
    for (int n = 1; n <= 4; ++n) {
        if (record->IsRequired(n) && given < n) {
            errorCode = kMacroErrorNotEnoughParameters;
            return 0;
        }
    }
    for (int n = 1; n <= given; ++n) {
        if (!record->IsSupported(n)) {
            errorCode = kMacroErrorTooManyParameters;
            return 0;
        }
        if (IsCommand(record->Param(n))) {
            int inner = 0;
            // The nested error code is discarded; any failure inside is reported as an invalid
            // command on this line.
            if (!Check(command.GetParameterAsString(n), inner, depth + 1)) {
                errorCode = kMacroErrorInvalidCommand;
                return 0;
            }
        }
    }
    return 1;
}

}  // namespace

int CheckSyntax(std::string_view line, int& errorCode) {
    return Check(line, errorCode, 0);
}

int CheckSyntaxNested(std::string_view line, int& errorCode, int depth) {
    return Check(line, errorCode, depth);
}

// Parsed without translation, so no variables are looked up or created.
std::uint32_t GetHelpIdFromLine(std::string_view line) {
    return CMacroCommand(line, false).GetHelpFileIndex();
}
