/*
 * Finds the rows the macro list shades for one selected line. It parses the trimmed line once with
 * CMacroCommand, then asks a fresh CMacro built over the same lines for the matching end or the
 * jump label. Nothing is cached, so every call reflects the lines passed in.
 */
#include "view/block_range.h"

#include <cctype>
#include <string_view>

#include "engine/macro.h"
#include "engine/macro_line.h"
#include "view/line_edits.h"

namespace {

// ASCII case-insensitive prefix test; bytes go through unsigned char because std::tolower takes no
// negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace

std::optional<BlockRange> FindBlockRange(const std::vector<std::string>& lines, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return std::nullopt;
    const std::string_view text = TrimBlanks(lines[static_cast<std::size_t>(index)]);
    const CMacroCommand command(text, true);
    const int parameters = command.GetNumberOfParameters();
    if (StartsWithNoCase(text, "While(") && parameters == 1)
        return BlockRange{index, CMacro(lines).FindMatchingEndWhile(index)};
    if (StartsWithNoCase(text, "If(") && parameters == 1)
        return BlockRange{index, CMacro(lines).FindMatchingEndIf(index)};
    if ((StartsWithNoCase(text, "Goto") || StartsWithNoCase(text, "Gosub")) && parameters >= 1) {
        const int label = CMacro(lines).FindLabel(command.GetParameterAsString(1));
        // Both ends are the label's row, so ShadeFor marks that single row as the block.
        return BlockRange{label, label};
    }
    return std::nullopt;
}
