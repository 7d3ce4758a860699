/*
 * Reads one existing macro line into WizardFields. Comments and labels fill only parameter 1 of
 * the pseudo-commands Comment and Label. Any other line is parsed: its first four tokens become
 * the parameters, any further tokens are only counted, and an obsolete command is then handed to
 * RewriteObsolete.
 */
#include "wizard/line_loader.h"

#include "engine/macro_line.h"
#include "wizard/obsolete_rewrite.h"

namespace {

constexpr std::string_view kCommentCommand = "Comment";
constexpr std::string_view kLabelCommand = "Label";
constexpr size_t kCommentMarkLength = 2;  // "//"

// Gives an empty view when the text holds only blanks.
std::string_view WithoutLeading(std::string_view text, std::string_view blanks) {
    const size_t start = text.find_first_not_of(blanks);
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

}  // namespace

LoadedLine LoadLineIntoFields(std::string_view line) {
    LoadedLine loaded;
    WizardFields& fields = loaded.fields;
    if (IsComment(line)) {
        fields.command = kCommentCommand;
        // Only spaces are skipped before the mark, and the next two characters are dropped as
        // "//". Spaces and tabs after the mark are then removed.
        const std::string_view text = WithoutLeading(line, " ").substr(kCommentMarkLength);
        fields.Param(1) = WithoutLeading(text, " \t");
        return loaded;
    }
    if (IsLabel(line)) {
        fields.command = kLabelCommand;
        // The colon stays: the writer adds one only to a name without, so
        // "::x" reads back as it was.
        fields.Param(1) = WithoutLeading(line, " ");
        return loaded;
    }
    ParsedLine parsed;
    ParseMacroLine(line, false, parsed);
    fields.command = parsed.name;
    fields.negated = parsed.isNot != 0;
    const int count = static_cast<int>(parsed.tokens.size());
    // Tokens are taken as the parser gives their text, so quotes around a value are not kept.
    for (int n = 1; n <= kWizardParamCount && n <= count; ++n)
        fields.Param(n) = parsed.tokens[static_cast<size_t>(n - 1)].text;
    loaded.extraParameters = count > kWizardParamCount ? count - kWizardParamCount : 0;
    // Runs after the copy, so a rewrite replaces the command and parameters just loaded.
    loaded.convertedObsolete = RewriteObsolete(parsed, fields);
    return loaded;
}
