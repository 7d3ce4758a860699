#pragma once
// How macro lines are laid out for printing: the line number in front, and
// lines wider than the page broken at the last blank, tab, comma or
// backslash that fits, or in front of "//", else cut where the width ends.
// Widths come from the caller's measure (printer units), so that this stays
// free of any drawing code.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The width of a text in the units of `width`.
using TextMeasure = std::function<int(std::string_view text)>;

struct PrintLayout {
    int width = 0;               // the printable width
    int continuationIndent = 0;  // where continuation pieces start
    bool lineNumbers = true;
};

struct PrintedPiece {
    std::string text;
    bool continuation = false;  // starts at continuationIndent
};

// "0001  text" with numbers, else the text alone.
std::string NumberedLine(std::size_t number, std::string_view text, bool lineNumbers);

// The pieces of one text, each fitting `width` (a piece of one character is
// taken even when it does not, so the layout always ends).
std::vector<PrintedPiece> WrapPrintLine(std::string_view text, const PrintLayout& layout,
                                        const TextMeasure& measure);

// Every line numbered from 1 and wrapped.
std::vector<PrintedPiece> LayOutMacro(const std::vector<std::string>& lines,
                                      const PrintLayout& layout, const TextMeasure& measure);
