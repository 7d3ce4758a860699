/*
 * Turns a failed check's code, or a line that passes but looks doubtful, into a sentence naming
 * the command. DescribeSyntaxError picks a describer by code. For an invalid command, the size and
 * depth limits are tested first, then the name. Only then does it recheck the first four
 * parameters that run as commands with CheckSyntaxNested, describing the first failure through
 * DescribeSyntaxError one level deeper. Any other code, or a count error on a line with no command
 * record, yields an empty string.
 */
#include "line/syntax_detail.h"

#include "engine/macro_errors.h"
#include "line/syntax_limits.h"

namespace {

// How much of a parameter the description quotes.
constexpr std::size_t kQuotedTextLimit = 60;

std::string Quoted(const std::string& text) {
    // A 70-byte text is cut to its first 60 bytes followed by "...".
    if (text.size() <= kQuotedTextLimit) return "\"" + text + "\"";
    return "\"" + text.substr(0, kQuotedTextLimit) + "...\"";
}

std::string CountOfParameters(int count) {
    if (count == 0) return "no parameters";
    return std::to_string(count) + (count == 1 ? " parameter" : " parameters");
}

// "takes 3 to 4 parameters, got 2".
std::string DescribeParameterCount(const ParsedLine& parsed) {
    // DescribeSyntaxError calls this only when a record exists.
    const OV_COMMAND& record = *parsed.command;
    int required = 0;
    int supported = 0;
    for (int n = 1; n <= 4; ++n) {
        // IsRequired and IsSupported add as 0 or 1 here, so 3 required of 4 supported reads "3 to
        // 4 parameters".
        required += record.IsRequired(n);
        supported += record.IsSupported(n);
    }
    const int given = static_cast<int>(parsed.tokens.size());
    std::string takes = required == supported
                            ? CountOfParameters(required)
                            : std::to_string(required) + " to " + CountOfParameters(supported);
    return std::string(record.name) + " takes " + takes + ", got " + std::to_string(given);
}

// The first parameter that runs as a command but does not pass the check.
std::string DescribeNestedCommand(const ParsedLine& parsed, int depth) {
    // Only the four catalogued positions are rechecked.
    for (std::size_t i = 0; i < parsed.tokens.size() && i < 4; ++i) {
        const int n = static_cast<int>(i) + 1;
        if (!IsCommand(parsed.command->Param(n))) continue;
        int inner = 0;
        if (CheckSyntaxNested(parsed.tokens[i].text, inner, depth + 1)) continue;
        ParsedLine nested;
        // Reparsed without translation for the wording; the message recurses one level deeper with
        // the inner code.
        ParseMacroLine(parsed.tokens[i].text, false, nested);
        return "parameter " + std::to_string(n) + " of " + parsed.command->name +
               " is no valid command: " +
               DescribeSyntaxError(nested, static_cast<std::uint32_t>(inner), depth + 1);
    }
    // Reached when none of the first four parameters fails on recheck.
    return std::string("a parameter of ") + parsed.command->name + " is no valid command";
}

std::string DescribeInvalidCommand(const ParsedLine& parsed, int depth) {
    // The same order as the check: size and depth come before the name.
    if (parsed.line.size() > kMaxLineBytes)
        return "the line is " + std::to_string(parsed.line.size()) +
               " bytes long; a line holds at most 1 MiB (" + std::to_string(kMaxLineBytes) +
               " bytes)";
    if (depth > kMaxCommandNesting)
        return "commands nest more than " + std::to_string(kMaxCommandNesting) +
               " deep in one line";
    if (parsed.command == nullptr) return Quoted(parsed.name) + " is no command";
    if (IsWizardId(parsed.command->id))
        return Quoted(parsed.name) + " is a template of the editor, not a command";
    return DescribeNestedCommand(parsed, depth);
}

}  // namespace

std::string DescribeSyntaxError(const ParsedLine& parsed, std::uint32_t code, int depth) {
    switch (code) {
        case kMacroErrorInvalidCommand:
            return DescribeInvalidCommand(parsed, depth);
        case kMacroErrorNotEnoughParameters:
        case kMacroErrorTooManyParameters:
            if (parsed.command) return DescribeParameterCount(parsed);
            break;
        default:
            break;
    }
    return {};
}

std::string DescribeDoubtfulLine(const ParsedLine& parsed) {
    if (parsed.lineClass != ParsedLine::kCommand) return {};
    for (std::size_t i = 0; i < parsed.tokens.size(); ++i) {
        if (parsed.tokens[i].quoted) continue;
        const std::string& text = parsed.tokens[i].text;
        const std::size_t first = text.find_first_not_of(" \t");
        // first == 0 means the token starts without a blank, and an all-blank token has nothing to
        // quote. For ` "x"`, first is 1 and text[1] is a quote, so the hint is given.
        if (first == 0 || first == std::string::npos || text[first] != '"') continue;
        return "parameter " + std::to_string(i + 1) + " of " + parsed.name +
               " starts with a blank before a quote, so the quotes are part of its text: " +
               Quoted(text) + ". Leave out the blank after the comma to quote the text.";
    }
    return {};
}
