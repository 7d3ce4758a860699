/*
 * Checks a macro's text without running it and returns the issues sorted by line. CheckMacroText
 * splits the text into lines, records each label under its lookup key, reports syntax errors, and
 * passes every other command line to a BlockNesting and to CollectLabelUses. That function gathers
 * the labels named by GoTo, GoSub and OnError, including those inside nested command parameters.
 * Open blocks and unknown labels are reported only after the last line, so a jump to a label
 * defined further down is accepted.
 */
#include "engine/macro_check.h"

#include <algorithm>
#include <set>

#include "check/block_nesting.h"
#include "common/text_case.h"
#include "common/white_space.h"
#include "engine/command_ids.h"
#include "engine/macro.h"
#include "engine/macro_line.h"
#include "line/syntax_detail.h"
#include "line/syntax_limits.h"

namespace {

// One jump to a label, kept until every label of the macro is known.
struct LabelUse {
    int line = 0;
    std::string command;
    std::string label;  // as written
    std::string key;    // as looked up
};

// The key a label is found by when the macro runs: trimmed, upper case, ":" first.
std::string LabelKey(std::string_view name) {
    // For example, "  start " becomes ":START" and ":Loop" becomes ":LOOP" with no second colon; a
    // blank name becomes ":".
    std::string key = UpperAscii(TrimAsciiSpace(name));
    if (key.empty() || key[0] != ':') key.insert(key.begin(), ':');
    return key;
}

bool NamesLabel(int id) {
    return id == kCmdGoTo || id == kCmdGoSub || id == kCmdOnError;
}

// The labels a line jumps to, in itself and in the commands it nests. A
// label held in a variable is known only when the macro runs.
void CollectLabelUses(const ParsedLine& parsed, int lineNumber, int depth,
                      std::vector<LabelUse>& uses) {
    // The depth limit bounds the recursion through nested parameters.
    if (parsed.command == nullptr || depth > kMaxCommandNesting) return;
    if (NamesLabel(parsed.command->id) && !parsed.tokens.empty()) {
        const ParsedLine::Token& target = parsed.tokens[0];
        // A target containing '%' or made only of blanks is skipped as well.
        if (!target.isVariable && target.text.find('%') == std::string::npos &&
            !TrimAsciiSpace(target.text).empty())
            uses.push_back({lineNumber, parsed.command->name,
                            std::string(TrimAsciiSpace(target.text)), LabelKey(target.text)});
    }
    // Only the first four tokens are examined, and only those whose parameter slot (1-based, hence
    // i + 1) takes a command.
    for (std::size_t i = 0; i < parsed.tokens.size() && i < 4; ++i) {
        if (!IsCommand(parsed.command->Param(static_cast<int>(i) + 1))) continue;
        ParsedLine nested;
        // Each nested command is parsed as a line of its own, and the uses found inside it are
        // reported at the outer line's number.
        ParseMacroLine(parsed.tokens[i].text, false, nested);
        CollectLabelUses(nested, lineNumber, depth + 1, uses);
    }
}

std::string SyntaxMessage(const ParsedLine& parsed, int code) {
    std::string message = DescribeSyntaxError(parsed, static_cast<std::uint32_t>(code), 0);
    // Falls back to the general text for the code when no detailed description is produced.
    if (message.empty()) message = GetMacroErrorText(static_cast<std::uint32_t>(code));
    return message;
}

// Strips a UTF-8 byte order mark and splits at CR, LF or CRLF. "a\r\nb\n\nc" gives "a", "b", ""
// and "c"; a final line break adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
        text.remove_prefix(kUtf8ByteOrderMark.size());
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        start = end + (crlf ? 2 : 1);
    }
    return lines;
}

}  // namespace

std::vector<MacroCheckIssue> CheckMacroText(std::string_view text) {
    std::vector<MacroCheckIssue> issues;
    std::set<std::string> labels;
    std::vector<LabelUse> uses;
    BlockNesting blocks;
    const std::vector<std::string_view> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        // A label line only defines its key and is not checked further.
        if (IsLabel(lines[i])) {
            labels.insert(LabelKey(lines[i]));
            continue;
        }
        if (IsBlank(lines[i]) || IsComment(lines[i])) continue;
        ParsedLine parsed;
        ParseMacroLine(lines[i], false, parsed);
        int code = 0;
        // A line that fails the syntax check gets one issue and is kept out of the block and label
        // checks.
        if (!CheckSyntax(lines[i], code)) {
            issues.push_back({lineNumber, SyntaxMessage(parsed, code)});
            continue;
        }
        blocks.Visit(parsed, lineNumber, issues);
        CollectLabelUses(parsed, lineNumber, 0, uses);
    }
    // Must come after the loop, because only then is it known which blocks stayed open.
    blocks.Finish(issues);
    for (const LabelUse& use : uses)
        if (labels.count(use.key) == 0)
            issues.push_back({use.line, use.command + " names the label " + use.label +
                                            ", which the macro does not define"});
    // The sort is stable, so issues on the same line keep the order in which they were found; the
    // issues from Finish and the label checks move back to their own lines.
    std::stable_sort(
        issues.begin(), issues.end(),
        [](const MacroCheckIssue& a, const MacroCheckIssue& b) { return a.line < b.line; });
    return issues;
}
