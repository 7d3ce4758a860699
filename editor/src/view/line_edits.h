#pragma once
// The text edits of the macro view's line commands, on the bytes of a line.
// Indentation is part of a line's text: blanks (never tabs) at its start,
// three per level.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kIndentBlanks = 3;
// The longest line the editor takes from a person or the clipboard.
inline constexpr std::size_t kMaxEditedLineBytes = 1u << 20;

// How many blanks the line starts with.
std::size_t CountLeadingBlanks(std::string_view line);
// The line without its leading blanks.
std::string_view WithoutLeadingBlanks(std::string_view line);
// The line without blanks on either side.
std::string_view TrimBlanks(std::string_view line);

std::string IndentLine(std::string_view line);
// Removes up to three leading blanks; a tab or any other character stops it.
std::string UnindentLine(std::string_view line);
// "// " in front of the text after the leading blanks, or for a comment the
// "//" and the blanks after it taken away; the leading blanks stay.
std::string ToggleComment(std::string_view line);

// Clipboard text as lines: CR LF and bare LF both end a line. Each line
// before a line end loses leading CR, LF and tabs and trailing CR, LF, tabs
// and blanks; the text after the last line end is taken as it is (an empty
// last line when the text ends with a line end). Text without LF is one line.
std::vector<std::string> SplitPastedText(std::string_view text);

// The blanks that lines inserted in front of `selected` get: as many as the
// line above it starts with (none for the first line).
std::string InsertionIndent(const std::vector<std::string>& lines, int selected);

// Every label line, trimmed of blanks, in order.
std::vector<std::string> LabelsOf(const std::vector<std::string>& lines);
