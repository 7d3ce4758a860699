#pragma once
// The pieces every listing form is made of, each read with bounds.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

namespace ftp_listing {

// A whole unsigned decimal number; empty when the text has anything else
// or the value does not fit 64 bits.
std::optional<std::uint64_t> ParseDecimal(std::string_view text);

// A small decimal field of exactly `digits` digits (a date or time part).
std::optional<int> ParseFixedDigits(std::string_view text, std::size_t digits);

// The UTC moment of a calendar date and time; empty when a part is out of
// range (no normalising of 31 February into March).
std::optional<std::time_t> UtcTime(int year, int month, int day, int hour, int minute, int second);

// The blank-separated words of `line`, at most `maxWords`; each word's
// position is kept so that the rest of the line (a name with blanks) can be
// taken whole.
struct Word {
    std::string_view text;
    std::size_t end = 0;  // the offset just past the word
};
std::vector<Word> SplitWords(std::string_view line, std::size_t maxWords);

// A name an entry of one directory can have: not empty, not "." or ".."
// (the directory itself and its parent), no '/', line break or NUL.
bool IsEntryName(std::string_view name);

}  // namespace ftp_listing
