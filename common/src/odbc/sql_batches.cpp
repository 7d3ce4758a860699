/*
 * Splits a script into batches at lines holding only the word GO, in any letter case, with
 * optional blanks around it. Lines are read one at a time whatever their ending, and the lines of
 * a batch are joined again with CRLF. A batch made only of blanks and line breaks is dropped.
 * Example: "a\nGO\n\ngo\nb" gives "a" and "b", because the empty line between the two separators
 * forms a blank batch.
 */
#include "common/sql_batches.h"

#include <cctype>

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kBlanks = " \t\f\v";

bool IsBatchEnd(std::string_view line) {
    const std::size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return false;
    // The line is trimmed to its first and last non-blank, so " go\t" counts as a separator while
    // "GO;" and "GOTO" do not.
    line = line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
    return line.size() == 2 && std::toupper(static_cast<unsigned char>(line[0])) == 'G' &&
           std::toupper(static_cast<unsigned char>(line[1])) == 'O';
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\f\v\r\n") == std::string_view::npos;
}

// The next line of `rest` without its ending; `rest` moves past the ending.
std::string_view NextLine(std::string_view& rest) {
    const std::size_t end = rest.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        const std::string_view line = rest;
        rest = {};
        return line;
    }
    const std::string_view line = rest.substr(0, end);
    // A CR followed by LF is one ending, and a lone CR or a lone LF is one too.
    const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
    rest.remove_prefix(end + (crlf ? 2 : 1));
    return line;
}

void Finish(std::vector<std::string>& batches, std::string& batch) {
    if (!IsBlank(batch)) batches.push_back(std::move(batch));
    batch.clear();
}

}  // namespace

std::vector<std::string> SplitSqlBatches(std::string_view script) {
    std::vector<std::string> batches;
    std::string batch;
    bool firstLine = true;
    while (!script.empty()) {
        const std::string_view line = NextLine(script);
        if (IsBatchEnd(line)) {
            Finish(batches, batch);
            firstLine = true;
            continue;
        }
        if (!firstLine) batch += kLineBreak;
        batch += line;
        firstLine = false;
    }
    Finish(batches, batch);
    return batches;
}
