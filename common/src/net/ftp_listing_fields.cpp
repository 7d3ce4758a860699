/*
 * Provides bounded readers for the fields all listing forms share: unsigned decimals with overflow
 * checks, fixed-width digit groups, calendar dates turned into UTC times with every part
 * range-checked, blank-separated words that keep their end offsets, and the test for a usable
 * entry name. Each reader signals bad input with an empty result, and the listing parsers reject a
 * line on any empty result they depend on.
 */
#include "ftp_listing_fields.h"

#include <limits>

namespace ftp_listing {

namespace {

// Years before the epoch or with more than four digits are rejected.
constexpr int kMinYear = 1970;
constexpr int kMaxYear = 9999;
constexpr int kMonthsPerYear = 12;
constexpr int kHoursPerDay = 24;
constexpr int kMinutesPerHour = 60;
// A leap second may be written as :60.
constexpr int kMaxSecond = 60;
constexpr int kTmYearBase = 1900;

bool IsLeapYear(int year) {
    // Gregorian rule: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    constexpr int kDays[kMonthsPerYear] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    constexpr int kFebruary = 2;
    // month must already be 1 to 12; UtcTime checks it before calling.
    return kDays[month - 1] + (month == kFebruary && IsLeapYear(year) ? 1 : 0);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::optional<std::uint64_t> ParseDecimal(std::string_view text) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    constexpr std::uint64_t kBase = 10;
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // value * 10 + digit fits exactly when value <= (max - digit) / 10, so
        // 18446744073709551615 is read but one more digit overflows and is rejected.
        if (value > (kMax - digit) / kBase) return std::nullopt;
        value = value * kBase + digit;
    }
    return value;
}

std::optional<int> ParseFixedDigits(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return std::nullopt;
    const std::optional<std::uint64_t> value = ParseDecimal(text);
    if (!value) return std::nullopt;
    // Callers pass at most four digits, so the value always fits an int.
    return static_cast<int>(*value);
}

std::optional<std::time_t> UtcTime(int year, int month, int day, int hour, int minute, int second) {
    if (year < kMinYear || year > kMaxYear || month < 1 || month > kMonthsPerYear) return {};
    if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour >= kHoursPerDay || minute < 0 || minute >= kMinutesPerHour)
        return std::nullopt;
    if (second < 0 || second > kMaxSecond) return std::nullopt;
    std::tm when{};
    when.tm_year = year - kTmYearBase;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    // timegm reads the fields as UTC, not local time.
    return timegm(&when);
}

std::vector<Word> SplitWords(std::string_view line, std::size_t maxWords) {
    std::vector<Word> words;
    std::size_t at = 0;
    // Stops after maxWords words; the rest of the line is left for the caller to take by offset.
    while (words.size() < maxWords) {
        while (at < line.size() && IsBlank(line[at])) ++at;
        if (at >= line.size()) break;
        const std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at])) ++at;
        // end lets a caller take the rest of the line after this word, blanks and all.
        words.push_back({line.substr(start, at - start), at});
    }
    return words;
}

bool IsEntryName(std::string_view name) {
    // Built with an explicit length of four so that the NUL is part of the set; a plain literal
    // would end before it.
    constexpr std::string_view kForbidden("/\r\n\0", 4);
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(kForbidden) == std::string_view::npos;
}

}  // namespace ftp_listing
