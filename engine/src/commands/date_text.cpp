/*
 * Parses date and time text and builds and formats std::tm values. TakeNumber and TakeChar consume
 * a string_view from its front, so each parser moves through the text and gives up as soon as a
 * piece is missing. TakeDate reads two date layouts and validates them through Checked against the
 * year range and the month lengths. ParseDateText accepts a date, optionally followed by
 * whitespace and a time that ParseTimeText reads in 24-hour form or with AM/PM. LocalTimeOf
 * normalises a parsed moment plus a day shift with mktime, and FormatTime renders a std::tm with
 * strftime.
 */
#include "commands/date_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "common/white_space.h"

namespace {

// Years outside 1900 to 9999 are refused by Checked.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 9999;
constexpr int kCenturyPivot = 69;  // two-digit years from here are 19xx
constexpr int kMonthsPerYear = 12;
constexpr int kHoursPerDay = 24;
constexpr int kHalfDayHours = 12;
constexpr int kMinutesPerHour = 60;
constexpr int kSecondsPerMinute = 60;

// Reads a run of `minDigits` to `maxDigits` digits; advances `text`.
std::optional<int> TakeNumber(std::string_view& text, std::size_t minDigits,
                              std::size_t maxDigits) {
    std::size_t digits = 0;
    // Stops at maxDigits, so "123" read with a limit of 2 takes "12" and leaves "3".
    while (digits < text.size() && digits < maxDigits &&
           std::isdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    // Too few digits leave `text` untouched.
    if (digits < minDigits) return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + digits, value);
    text.remove_prefix(digits);
    return value;
}

bool TakeChar(std::string_view& text, char wanted) {
    if (text.empty() || text.front() != wanted) return false;
    text.remove_prefix(1);
    return true;
}

bool IsLeapYear(int year) {
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[kMonthsPerYear] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<CalendarDate> Checked(int year, int month, int day) {
    // The month is tested before DaysInMonth runs, and the short-circuit keeps the table index
    // within 0 to 11.
    if (year < kFirstYear || year > kLastYear || month < 1 || month > kMonthsPerYear || day < 1 ||
        day > DaysInMonth(year, month))
        return std::nullopt;
    return CalendarDate{year, month, day};
}

// "MM/DD/YY[YY]" or "YYYY-MM-DD" at the start of `text`.
std::optional<CalendarDate> TakeDate(std::string_view& text) {
    // Works on a copy and commits to `text` only when a valid date was read.
    std::string_view rest = text;
    const auto first = TakeNumber(rest, 1, 4);
    if (!first) return std::nullopt;
    std::optional<CalendarDate> date;
    // Exactly four digits followed by '-' selects the year-month-day layout.
    if (text.size() - rest.size() == 4 && TakeChar(rest, '-')) {
        const auto month = TakeNumber(rest, 1, 2);
        if (!month || !TakeChar(rest, '-')) return std::nullopt;
        const auto day = TakeNumber(rest, 1, 2);
        if (day) date = Checked(*first, *month, *day);
    } else if (text.size() - rest.size() <= 2 && TakeChar(rest, '/')) {
        const auto day = TakeNumber(rest, 1, 2);
        if (!day || !TakeChar(rest, '/')) return std::nullopt;
        const std::size_t before = rest.size();
        auto year = TakeNumber(rest, 2, 4);
        // A three-digit year is refused; five digits cannot be read, because the limit is four.
        if (!year || before - rest.size() == 3) return std::nullopt;
        // Years 69 to 99 become 1969 to 1999, and 00 to 68 become 2000 to 2068.
        if (before - rest.size() == 2)
            *year += *year >= kCenturyPivot ? kFirstYear : kFirstYear + 100;
        date = Checked(*year, *first, *day);
    }
    if (date) text = rest;
    return date;
}

// "AM" or "PM" in any case, and nothing after it: true for PM.
std::optional<bool> TakeMeridiem(std::string_view& text) {
    // Exactly two characters must remain, so "PMX" or "P" fails.
    if (text.size() != 2 || std::toupper(static_cast<unsigned char>(text[1])) != 'M')
        return std::nullopt;
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (first != 'A' && first != 'P') return std::nullopt;
    text = {};
    return first == 'P';
}

}  // namespace

std::optional<ClockTime> ParseTimeText(std::string_view text) {
    text = TrimAsciiSpace(text);
    ClockTime time;
    const auto hour = TakeNumber(text, 1, 2);
    if (!hour || !TakeChar(text, ':')) return std::nullopt;
    // Minutes need exactly two digits: "9:05" passes, "9:5" fails.
    const auto minute = TakeNumber(text, 2, 2);
    if (!minute) return std::nullopt;
    time.hour = *hour;
    time.minute = *minute;
    if (TakeChar(text, ':')) {
        const auto second = TakeNumber(text, 2, 2);
        if (!second) return std::nullopt;
        time.second = *second;
    }
    // Anything left must be AM or PM, with or without blanks before it, so "9:05pm" is accepted.
    if (!text.empty()) {
        text = TrimAsciiSpace(text);
        const std::optional<bool> afternoon = TakeMeridiem(text);
        // With a meridiem the hour must be 1 to 12.
        if (!afternoon || time.hour < 1 || time.hour > kHalfDayHours) return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12, and 3 PM becomes 15.
        time.hour = time.hour % kHalfDayHours + (*afternoon ? kHalfDayHours : 0);
    }
    // Catches 24-hour values out of range, such as "24:00" or "10:60".
    if (time.hour >= kHoursPerDay || time.minute >= kMinutesPerHour ||
        time.second >= kSecondsPerMinute)
        return std::nullopt;
    return time;
}

std::optional<DateAndTime> ParseDateText(std::string_view text) {
    text = TrimAsciiSpace(text);
    DateAndTime when;
    const std::optional<CalendarDate> date = TakeDate(text);
    if (!date) return std::nullopt;
    when.date = *date;
    if (text.empty()) return when;
    // The time must be separated by whitespace, so a 'T' or any other character between date and
    // time fails.
    if (!std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    const std::optional<ClockTime> time = ParseTimeText(text);
    if (!time) return std::nullopt;
    when.time = *time;
    return when;
}

std::tm LocalTimeOf(const DateAndTime& when, int dayShift) {
    std::tm tm{};
    tm.tm_year = when.date.year - kFirstYear;
    tm.tm_mon = when.date.month - 1;
    // mktime normalises the overflow, so the 31st shifted by one day becomes the 1st of the next
    // month.
    tm.tm_mday = when.date.day + dayShift;
    tm.tm_hour = when.time.hour;
    tm.tm_min = when.time.minute;
    tm.tm_sec = when.time.second;
    // -1 lets mktime work out whether daylight saving applies.
    tm.tm_isdst = -1;
    std::mktime(&tm);
    return tm;
}

std::string FormatTime(const std::tm& when, const std::string& format) {
    // An empty format gives an empty string without calling strftime.
    if (format.empty()) return {};
    // strftime answers 0 both for "too small" and for an empty result, so
    // the buffer grows up to the limit before an empty answer is believed.
    std::vector<char> buffer(format.size() * 4 + 64);
    for (;;) {
        const std::size_t length =
            std::strftime(buffer.data(), buffer.size(), format.c_str(), &when);
        if (length > 0) return std::string(buffer.data(), length);
        // Once the buffer has reached kMaxFormattedBytes, a zero length is taken as an empty
        // result.
        if (buffer.size() >= kMaxFormattedBytes) return {};
        // Doubles the buffer on each try, but never beyond the limit.
        buffer.resize(std::min(buffer.size() * 2, kMaxFormattedBytes));
    }
}
