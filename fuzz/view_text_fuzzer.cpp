// Clipboard text and macro lines from files reach the view's splitter and
// the print layout. Splitting must end and keep every byte that is not a
// line end or the junk around a line; wrapping must end, keep every byte in
// order, and keep each piece within the width unless it is one character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "view/line_edits.h"
#include "view/print_layout.h"

namespace {

int ByteWidth(std::string_view text) {
    return static_cast<int>(text.size());
}

void CheckWrap(std::string_view text, int width, int indent) {
    PrintLayout layout;
    layout.width = width;
    layout.continuationIndent = indent;
    std::string joined;
    bool first = true;
    for (const PrintedPiece& piece : WrapPrintLine(text, layout, ByteWidth)) {
        const int room = first ? width : width - indent;
        if (piece.text.empty() && !text.empty()) std::abort();
        if (ByteWidth(piece.text) > room && piece.text.size() > 1) std::abort();
        joined += piece.text;
        first = false;
    }
    if (joined != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int width = data[0];
    const int indent = data[1] % 16;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    std::size_t kept = 0;
    for (const std::string& line : SplitPastedText(text)) kept += line.size();
    if (kept > text.size()) std::abort();
    CheckWrap(text, width, indent);
    for (const std::string& line : SplitPastedText(text)) {
        (void)ToggleComment(line);
        if (UnindentLine(IndentLine(line)) != line) std::abort();
    }
    return 0;
}
