/*
 * Converts between a count of seconds or per-unit counts and compact duration text such as
 * "1h30m", and adds weekday names or ranges to a Sunday-first set of seven flags. Parsing fills
 * the per-unit parts first; ParseSeconds then sums them using the unit lengths. FormatSeconds
 * splits seconds greedily into parts before FormatDuration writes them out. Weekday lists are
 * split on commas, and each item is split on its first dash. Each item sets flags in the caller's
 * set without clearing any flags already set.
 */
#include "duration_text.h"

#include <charconv>

namespace schedule_text {
namespace {

// Parallel tables in the order the text must use (days, hours, minutes, seconds), each unit with
// its length in seconds.
constexpr char kUnits[] = {'d', 'h', 'm', 's'};
constexpr std::int64_t kUnitSeconds[] = {86400, 3600, 60, 1};
constexpr std::size_t kUnitCount = 4;
// Far beyond any schedule, small enough that sums never overflow.
constexpr std::int64_t kMaxPart = 1'000'000'000;
constexpr int kDaysPerWeek = 7;

std::string BadDuration(std::string_view text) {
    return "bad duration \"" + std::string(text) + "\": write it like 10m, 2h, 1d or 1h30m";
}

// Accepts the three-letter names from the header or the full lower-case names, and matching is
// exact, so "Mon" is unknown. Returns 0 for Sunday through 6 for Saturday, or -1 for an unknown
// name.
int WeekdayIndex(std::string_view name) {
    static constexpr std::string_view kLongNames[] = {"sunday",   "monday", "tuesday", "wednesday",
                                                      "thursday", "friday", "saturday"};
    for (int day = 0; day < kDaysPerWeek; ++day)
        if (name == kWeekdayNames[day] || name == kLongNames[day]) return day;
    return -1;
}

}  // namespace

std::string FormatDuration(const DurationParts& parts) {
    std::string text;
    for (std::size_t unit = 0; unit < kUnitCount; ++unit)
        if (parts[unit] != 0) text += std::to_string(parts[unit]) + kUnits[unit];
    // Zero parts are left out, so {0, 1, 30, 0} gives "1h30m" and all zeros give "0s".
    return text.empty() ? "0s" : text;
}

std::string FormatSeconds(std::int64_t seconds) {
    DurationParts parts{};
    // Splits greedily from the largest unit: 5400 seconds becomes 0 days, 1 hour, 30 minutes and 0
    // seconds.
    for (std::size_t unit = 0; unit < kUnitCount; ++unit) {
        parts[unit] = seconds / kUnitSeconds[unit];
        seconds %= kUnitSeconds[unit];
    }
    return FormatDuration(parts);
}

bool ParseDuration(std::string_view text, DurationParts& parts, std::string& error) {
    parts = {};
    // from_chars would accept a leading minus for a signed number, so a minus at the start is
    // refused here first.
    if (!text.empty() && text.front() == '-') {
        error = "negative duration \"" + std::string(text) + "\"";
        return false;
    }
    std::size_t nextUnit = 0;
    const char* cursor = text.data();
    const char* const end = text.data() + text.size();
    if (cursor == end) {
        error = BadDuration(text);
        return false;
    }
    while (cursor != end) {
        std::int64_t number = 0;
        // Every number must be followed by a unit letter. A bare "10" leaves after equal to end
        // and is refused.
        const auto [after, code] = std::from_chars(cursor, end, number);
        if (code != std::errc() || after == end || number > kMaxPart) {
            error = BadDuration(text);
            return false;
        }
        std::size_t unit = nextUnit;
        while (unit < kUnitCount && kUnits[unit] != *after) ++unit;
        if (unit == kUnitCount) {
            error = BadDuration(text);
            return false;
        }
        parts[unit] = number;
        nextUnit = unit + 1;
        // Steps past the unit letter. The loop ends only when the text is used up exactly.
        cursor = after + 1;
    }
    return true;
}

bool ParseSeconds(std::string_view text, std::int64_t& seconds, std::string& error) {
    DurationParts parts{};
    if (!ParseDuration(text, parts, error)) return false;
    seconds = 0;
    for (std::size_t unit = 0; unit < kUnitCount; ++unit)
        seconds += parts[unit] * kUnitSeconds[unit];
    return true;
}

bool AddWeekdays(std::string_view text, WeekdaySet& days, std::string& error) {
    // Only the first dash splits the item. In "mon-tue-wed" the second half "tue-wed" is unknown,
    // so the call fails.
    const std::size_t dash = text.find('-');
    const std::string_view first = text.substr(0, dash);
    const std::string_view last = dash == std::string_view::npos ? first : text.substr(dash + 1);
    const int from = WeekdayIndex(first);
    const int to = WeekdayIndex(last);
    if (from < 0 || to < 0) {
        error = "unknown weekday \"" + std::string(from < 0 ? first : last) +
                "\": use sun, mon, tue, wed, thu, fri, sat or a range like mon-fri";
        return false;
    }
    // Walks forward with wrap-around until the end day is set. "fri-mon" sets fri, sat, sun and
    // mon, and "mon-mon" sets only mon.
    for (int day = from;; day = (day + 1) % kDaysPerWeek) {
        days[static_cast<std::size_t>(day)] = true;
        if (day == to) break;
    }
    return true;
}

bool AddWeekdayList(std::string_view text, WeekdaySet& days, std::string& error) {
    while (true) {
        // Items are added in turn, and the first bad item stops the walk while earlier items stay
        // set. An empty item, such as the one after a trailing comma, is reported as an unknown
        // weekday.
        const std::size_t comma = text.find(',');
        if (!AddWeekdays(text.substr(0, comma), days, error)) return false;
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace schedule_text
