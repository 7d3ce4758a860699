#pragma once
// Durations ("10m", "2h", "1h30m") and weekday names ("mon", "mon-fri") as
// people write them in schedules and on the command line.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace schedule_text {

// Days, hours, minutes and seconds, each as written (90m stays 90 minutes).
using DurationParts = std::array<std::int64_t, 4>;

std::string FormatDuration(const DurationParts& parts);
std::string FormatSeconds(std::int64_t seconds);
// "1d2h30m15s", units in that order, each at most once; false with the reason.
bool ParseDuration(std::string_view text, DurationParts& parts, std::string& error);
bool ParseSeconds(std::string_view text, std::int64_t& seconds, std::string& error);

// Sunday first, as the scheduler counts days.
using WeekdaySet = std::array<bool, 7>;
inline constexpr std::string_view kWeekdayNames[] = {"sun", "mon", "tue", "wed",
                                                     "thu", "fri", "sat"};
// Adds one day ("tue") or a range ("mon-fri", "fri-mon" wraps) to `days`.
bool AddWeekdays(std::string_view text, WeekdaySet& days, std::string& error);
// Adds a comma-separated list ("mon,wed,fri-sun").
bool AddWeekdayList(std::string_view text, WeekdaySet& days, std::string& error);

}  // namespace schedule_text
