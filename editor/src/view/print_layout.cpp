/*
 * Splits numbered macro lines into pieces that fit a printable width, using only the caller's
 * measure function. LayOutMacro numbers each line from 1 and passes it to WrapPrintLine.
 * WrapPrintLine repeatedly takes the longest fitting prefix from FittingLength and moves the cut
 * back to a break point from BreakPoint. Each piece after the first is a continuation measured
 * against the width minus the indent.
 */
#include "view/print_layout.h"

#include <cstdio>

namespace {

// A break falls just after one of these characters: a blank, a tab, a comma or a backslash.
constexpr std::string_view kBreakAfter = " \t,\\";
constexpr std::string_view kBreakBefore = "//";
constexpr unsigned char kUtf8ContinuationMask = 0xC0;
constexpr unsigned char kUtf8Continuation = 0x80;

// UTF-8 continuation bytes have the form 10xxxxxx; a cut at one would split a character.
bool InsideUtf8Sequence(std::string_view text, std::size_t at) {
    return at < text.size() &&
           (static_cast<unsigned char>(text[at]) & kUtf8ContinuationMask) == kUtf8Continuation;
}

// The longest prefix length that fits (at least 1 for a non-empty text),
// found by doubling then halving, so that a very long text costs little.
std::size_t FittingLength(std::string_view text, int width, const TextMeasure& measure) {
    std::size_t fits = 0;
    std::size_t tooLong = 1;
    // The doubling phase works like this: for a 100-byte text where 40 bytes fit, the sizes 1, 2,
    // 4, …, 32 fit and 64 does not, leaving fits=32 and tooLong=64 for the halving phase.
    while (tooLong < text.size() && measure(text.substr(0, tooLong)) <= width) {
        fits = tooLong;
        tooLong *= 2;
    }
    // Once doubling passes the end, the whole text is measured once; if it fits, no search is
    // needed.
    if (tooLong >= text.size()) {
        if (measure(text) <= width) return text.size();
        tooLong = text.size();
    }
    while (tooLong - fits > 1) {
        const std::size_t middle = fits + (tooLong - fits) / 2;
        (measure(text.substr(0, middle)) <= width ? fits : tooLong) = middle;
    }
    while (fits > 1 && InsideUtf8Sequence(text, fits)) --fits;
    // fits stays 0 only when even one byte is too wide; forcing 1 guarantees each round consumes
    // something.
    return fits == 0 ? 1 : fits;
}

// Where to break a text whose first `fits` bytes fit: after the last break
// character, or in front of the last "//", when either leaves a piece.
std::size_t BreakPoint(std::string_view text, std::size_t fits) {
    std::size_t best = 0;
    const std::size_t after = text.substr(0, fits).find_last_of(kBreakAfter);
    if (after != std::string_view::npos) best = after + 1;
    // Searching two bytes past fits finds a "//" that starts exactly at fits, where the piece
    // would end just before it.
    const std::size_t before = text.substr(0, fits + kBreakBefore.size()).rfind(kBreakBefore);
    if (before != std::string_view::npos && before > best && before <= fits) best = before;
    // With no usable break, the cut falls at the width. Example: for "abc, def" with fits=6, the
    // last blank is at 4, so the piece is "abc, " and "def" continues.
    return best == 0 ? fits : best;
}

}  // namespace

std::string NumberedLine(std::size_t number, std::string_view text, bool lineNumbers) {
    if (!lineNumbers) return std::string(text);
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%04lu  ", static_cast<unsigned long>(number));
    return prefix + std::string(text);
}

std::vector<PrintedPiece> WrapPrintLine(std::string_view text, const PrintLayout& layout,
                                        const TextMeasure& measure) {
    std::vector<PrintedPiece> pieces;
    int width = layout.width;
    // Because this is a do-while, an empty line still yields one empty piece whenever the empty
    // text measures within the width.
    do {
        const std::size_t fits = FittingLength(text, width, measure);
        const std::size_t cut = fits == text.size() ? fits : BreakPoint(text, fits);
        pieces.push_back({std::string(text.substr(0, cut)), !pieces.empty()});
        text.remove_prefix(cut);
        // From the second piece on, the available width shrinks by the continuation indent.
        width = layout.width - layout.continuationIndent;
    } while (!text.empty());
    return pieces;
}

std::vector<PrintedPiece> LayOutMacro(const std::vector<std::string>& lines,
                                      const PrintLayout& layout, const TextMeasure& measure) {
    std::vector<PrintedPiece> pieces;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<PrintedPiece> wrapped =
            WrapPrintLine(NumberedLine(i + 1, lines[i], layout.lineNumbers), layout, measure);
        for (PrintedPiece& piece : wrapped) pieces.push_back(std::move(piece));
    }
    return pieces;
}
