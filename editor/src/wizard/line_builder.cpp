/*
 * Writes the wizard's fields as one macro line and proves it. BuildLine looks up the command,
 * trims bare parameters, applies AdjustParameters and rejects line breaks. It then writes either
 * the special Comment or Label form, or "name(p1,...)" with quoting chosen per parameter by
 * QuoteParameter. Finally it reparses the line to confirm that each parameter reads back
 * unchanged. ComposeLine adds the engine's syntax check and drops the parentheses when the
 * command's record asks for that.
 */
#include "wizard/line_builder.h"

#include "common/text_case.h"
#include "engine/macro_line.h"
#include "wizard/command_adjust.h"

namespace {

// A command name and a 1-based parameter number.
struct QuotedPosition {
    const char* command;
    int param;
};

// Date formats whose "%" codes are not variables.
constexpr QuotedPosition kAlwaysQuoted[] = {
    {"GetDateTime", 2},     {"DatePlusDay", 2},        {"DateMinusDay", 2},
    {"GetFileDateTime", 3}, {"FtpGetFileProperty", 3}, {"GetFileDateTime", 4},
};

// Parameter 2 is written even when empty, so that it counts.
constexpr const char* kSecondAlwaysWritten[] = {"PutVar", "GetFromRegistry"};

// A lone "%" is not a reference: "%" gets quoted, while "%x" is written bare.
bool IsVariableReference(const std::string& text) {
    return text.size() >= 2 && text[0] == '%';
}

// Names are compared without regard to case.
bool SecondAlwaysWritten(const OV_COMMAND& command) {
    for (const char* name : kSecondAlwaysWritten)
        if (EqualsNoCase(command.name, name)) return true;
    return false;
}

// Only spaces and tabs are removed, for example "  a b\t" becomes "a b". Text made only of blanks
// becomes empty.
std::string TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Takes the highest filled parameter, so empty ones before it keep their slots. For example, with
// only parameter 3 filled the count is 3 and parameters 1 and 2 are written empty.
int LastWrittenParameter(const OV_COMMAND& command, const WizardFields& fields) {
    int last = 0;
    for (int n = 1; n <= kWizardParamCount; ++n)
        if (!fields.Param(n).empty()) last = n;
    if (last < 2 && SecondAlwaysWritten(command)) last = 2;
    return last;
}

// A comment keeps its text untrimmed after "// ". A label is trimmed and gets a colon only when it
// lacks one, so " x " becomes ":x" and "::x" stays "::x".
std::string BuildSpecialLine(const OV_COMMAND& command, const WizardFields& fields) {
    if (EqualsNoCase(command.name, "Comment")) return "// " + fields.Param(1);
    const std::string label = TrimBlanks(fields.Param(1));
    return (!label.empty() && label[0] == ':') ? label : ":" + label;
}

bool IsSpecialCommand(const OV_COMMAND& command) {
    return EqualsNoCase(command.name, "Comment") || EqualsNoCase(command.name, "Label");
}

// The parse of the written line must give back every parameter as written.
bool HasNoLineBreak(const WizardFields& written, std::string& error) {
    // Checked after the adjustments, so values that AdjustParameters produces are covered too.
    for (int n = 1; n <= kWizardParamCount; ++n) {
        if (written.Param(n).find_first_of("\r\n") == std::string::npos) continue;
        error = "Parameter " + std::to_string(n) +
                " holds a line break, which a macro line "
                "cannot hold.";
        return false;
    }
    return true;
}

// Each of the first `count` tokens must equal its written parameter. Then the token count must be
// exactly `count`, which catches a parameter that split into extra tokens beyond the last one
// compared.
bool ReadsBack(const std::string& line, const WizardFields& written, int count,
               std::string& error) {
    ParsedLine parsed;
    ParseMacroLine(line, false, parsed);
    for (int n = 1; n <= count; ++n) {
        const size_t i = static_cast<size_t>(n - 1);
        if (i < parsed.tokens.size() && parsed.tokens[i].text == written.Param(n)) continue;
        error = "Parameter " + std::to_string(n) +
                " cannot be written so that it reads back "
                "as typed: a double quote followed by \",\" or \")\", or a comma outside "
                "parentheses, splits it.";
        return false;
    }
    if (static_cast<int>(parsed.tokens.size()) == count) return true;
    error =
        "The parameters cannot be written so that they read back as typed: a double "
        "quote followed by \",\" or \")\", or a comma outside parentheses, splits one.";
    return false;
}

}  // namespace

bool QuoteParameter(const OV_COMMAND& command, int n, const std::string& text) {
    // These positions are quoted even for "%" text, because their "%" codes are date codes.
    // GetFileDateTime appears twice to cover parameters 3 and 4.
    for (const QuotedPosition& q : kAlwaysQuoted)
        if (q.param == n && EqualsNoCase(command.name, q.command)) return true;
    // A parameter without the unquoted flag is quoted unless its text is a variable reference.
    const bool mustQuote = (command.Param(n) & kParamUnquoted) == 0;
    return mustQuote && !IsVariableReference(text);
}

bool BuildLine(const WizardFields& fields, std::string& line, std::string& error) {
    const OV_COMMAND* command = GetCommandByName(fields.command);
    if (command == nullptr) {
        error = kCommandNotRecognized;
        return false;
    }
    // Works on a copy, so the caller's fields stay as typed. Only parameters the command takes
    // bare are trimmed.
    WizardFields written = fields;
    for (int n = 1; n <= kWizardParamCount; ++n)
        if (command->Param(n) & kParamUnquoted) written.Param(n) = TrimBlanks(written.Param(n));
    AdjustParameters(*command, written);
    if (!HasNoLineBreak(written, error)) return false;
    // Comment and Label lines skip the read-back check; only line breaks are refused for them.
    if (IsSpecialCommand(*command)) {
        line = BuildSpecialLine(*command, written);
        return true;
    }
    // A leading "!" keeps a negated condition negated.
    line = (fields.negated ? "!" : "") + std::string(command->name) + "(";
    const int count = LastWrittenParameter(*command, written);
    for (int n = 1; n <= count; ++n) {
        const std::string& text = written.Param(n);
        if (n > 1) line += ",";
        // Text goes in without escaping. A quote inside it can split the parameter, which
        // ReadsBack then reports.
        line += QuoteParameter(*command, n, text) ? "\"" + text + "\"" : text;
    }
    line += ")";
    return ReadsBack(line, written, count, error);
}

bool ComposeLine(const WizardFields& fields, std::string& line, std::string& error) {
    if (!BuildLine(fields, line, error)) return false;
    int code = 0;
    // The engine's result code is not used; any refusal becomes kSyntaxCheckFailed.
    if (!CheckSyntax(line, code)) {
        error = kSyntaxCheckFailed;
        return false;
    }
    // BuildLine succeeded with this same name, so the lookup gives a command here.
    const OV_COMMAND* command = GetCommandByName(fields.command);
    // The whole line is rebuilt as just the optional "!" and the name, dropping the parentheses
    // and any parameters.
    if (command->ShedBraces()) line = (fields.negated ? "!" : "") + std::string(command->name);
    return true;
}
