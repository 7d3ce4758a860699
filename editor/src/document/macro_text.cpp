/*
 * Converts between a macro file's bytes and its lines, and checks the bytes for NUL. Lines that
 * contain no "\n" come back unchanged after JoinMacroLines and then SplitMacroText.
 */
#include "document/macro_text.h"

#include <cstring>

namespace {
constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr std::string_view kSavedLineEnd = "\r\n";
}  // namespace

std::vector<std::string> SplitMacroText(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t lineFeed = bytes.find(kLineFeed, start);
        const bool ended = lineFeed != std::string_view::npos;
        std::string_view line = bytes.substr(start, (ended ? lineFeed : bytes.size()) - start);
        // Only a "\r" directly before a "\n" is removed; a last line without a line end keeps a
        // trailing "\r".
        if (ended && !line.empty() && line.back() == kCarriageReturn) line.remove_suffix(1);
        // For example, "a\r\nb" gives "a" and "b", and "a\n\n" gives "a" and one empty line.
        lines.emplace_back(line);
        start = ended ? lineFeed + 1 : bytes.size();
    }
    return lines;
}

std::string JoinMacroLines(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    // The size is added up first so that the text is allocated only once.
    for (const std::string& line : lines) size += line.size() + kSavedLineEnd.size();
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += kSavedLineEnd;
    }
    return text;
}

bool LooksBinary(std::string_view bytes) {
    return std::memchr(bytes.data(), '\0', bytes.size()) != nullptr;
}
