/*
 * Chooses a line's colour class, the keyword part drawn in the label colour, and each row's block
 * shade.
 */
#include "view/line_colors.h"

#include "engine/catalogue.h"
#include "engine/macro_line.h"
#include "view/line_edits.h"

LineKind ClassifyLine(std::string_view line) {
    int code = 0;
    if (!CheckSyntax(line, code)) return LineKind::kSyntaxError;
    if (IsComment(line)) return LineKind::kComment;
    if (IsLabel(line)) return LineKind::kLabel;
    return LineKind::kCommand;
}

std::size_t KeywordPrefixLength(std::string_view line) {
    const std::size_t paren = line.find('(');
    const std::string_view name = TrimBlanks(line.substr(0, paren));
    const OV_COMMAND* command = GetCommandByName(name);
    if (!command || !command->IsKeyword()) return 0;
    // For "   If(x)", only "If" is looked up, but the length returned is 5, covering the blanks
    // and the name.
    return paren == std::string_view::npos ? line.size() : paren;
}

BlockShade ShadeFor(int row, int blockStart, int blockEnd) {
    if (blockStart < 0 || row < blockStart) return BlockShade::kNone;
    // With no end, every row from the start down gets the missing-end shade.
    if (blockEnd < 0) return BlockShade::kMissingEnd;
    return row <= blockEnd ? BlockShade::kBlock : BlockShade::kNone;
}
