#pragma once
// Which of the editor's colours a macro line is drawn in.
#include <cstddef>
#include <string_view>

enum class LineKind { kSyntaxError, kComment, kLabel, kCommand };

// The first that holds: the syntax check fails, a comment, a label, else a
// command.
LineKind ClassifyLine(std::string_view line);

// For a command line that names a keyword (If, While, ...): the length of
// the text before its first "(" (leading blanks included), drawn in the
// label colour; 0 when the line is drawn in one colour.
std::size_t KeywordPrefixLength(std::string_view line);

// The block shading of an unselected line.
enum class BlockShade { kNone, kBlock, kMissingEnd };
BlockShade ShadeFor(int row, int blockStart, int blockEnd);
