/*
 * Pure string helpers behind the view's line commands. Only the space character counts as a blank,
 * so tabs never count as indentation. Each function returns new text or a view into its argument
 * and keeps no state.
 */
#include "view/line_edits.h"

#include "engine/macro_line.h"

namespace {

constexpr char kBlank = ' ';
constexpr std::string_view kCommentMark = "//";
constexpr std::string_view kCommentPrefix = "// ";
constexpr std::string_view kLeadingJunk = "\r\n\t";
constexpr std::string_view kTrailingJunk = "\r\n\t ";

// The leading set lacks the space, so a pasted line keeps its leading blanks as indentation. Text
// made only of junk yields an empty view.
std::string_view StripEdges(std::string_view text, std::string_view leading,
                            std::string_view trailing) {
    const std::size_t first = text.find_first_not_of(leading);
    if (first == std::string_view::npos) return {};
    text.remove_prefix(first);
    const std::size_t last = text.find_last_not_of(trailing);
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

}  // namespace

std::size_t CountLeadingBlanks(std::string_view line) {
    const std::size_t first = line.find_first_not_of(kBlank);
    // An empty or all-blank line counts all its bytes, so WithoutLeadingBlanks returns an empty
    // view for it.
    return first == std::string_view::npos ? line.size() : first;
}

std::string_view WithoutLeadingBlanks(std::string_view line) {
    return line.substr(CountLeadingBlanks(line));
}

std::string_view TrimBlanks(std::string_view line) {
    line = WithoutLeadingBlanks(line);
    const std::size_t last = line.find_last_not_of(kBlank);
    return last == std::string_view::npos ? std::string_view{} : line.substr(0, last + 1);
}

std::string IndentLine(std::string_view line) {
    return std::string(kIndentBlanks, kBlank) + std::string(line);
}

std::string UnindentLine(std::string_view line) {
    std::size_t removed = 0;
    while (removed < kIndentBlanks && removed < line.size() && line[removed] == kBlank) ++removed;
    return std::string(line.substr(removed));
}

std::string ToggleComment(std::string_view line) {
    const std::size_t blanks = CountLeadingBlanks(line);
    const std::string indent(line.substr(0, blanks));
    std::string_view text = line.substr(blanks);
    // For "   //  note" the result is "   note": the indent stays, and "//" and the blanks after
    // it go.
    if (IsComment(line)) {
        text.remove_prefix(kCommentMark.size());
        return indent + std::string(WithoutLeadingBlanks(text));
    }
    return indent + std::string(kCommentPrefix) + std::string(text);
}

std::vector<std::string> SplitPastedText(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each LF ends a piece, and a CR before it falls to the trailing strip, which is how CR LF and
    // bare LF give the same lines.
    for (std::size_t end = text.find('\n'); end != std::string_view::npos;
         end = text.find('\n', start)) {
        lines.emplace_back(
            StripEdges(text.substr(start, end - start), kLeadingJunk, kTrailingJunk));
        start = end + 1;
    }
    lines.emplace_back(text.substr(start));
    return lines;
}

std::string InsertionIndent(const std::vector<std::string>& lines, int selected) {
    // Row 0 and rows past the end get no indent. A selected index equal to the line count is
    // allowed and copies the last line's indent for an insert at the end.
    if (selected <= 0 || static_cast<std::size_t>(selected) > lines.size()) return {};
    const std::string& above = lines[static_cast<std::size_t>(selected) - 1];
    return std::string(CountLeadingBlanks(above), kBlank);
}

std::vector<std::string> LabelsOf(const std::vector<std::string>& lines) {
    std::vector<std::string> labels;
    for (const std::string& line : lines)
        if (IsLabel(line)) labels.emplace_back(TrimBlanks(line));
    return labels;
}
