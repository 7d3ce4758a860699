#pragma once
// Dates and times written in macros, and their formatting with strftime.
//
// Dates: "MM/DD/YY", "MM/DD/YYYY" (what GetDate writes) or "YYYY-MM-DD",
// either optionally followed by a blank and a time. Two-digit years 69-99
// are 1969-1999, 00-68 are 2000-2068. Times: "HH:MM" or "HH:MM:SS",
// 24-hour, or 12-hour with " AM" / " PM" (any case). Blanks around the
// text are ignored; anything else is no date.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

struct CalendarDate {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-31
    bool operator==(const CalendarDate&) const = default;
    auto operator<=>(const CalendarDate&) const = default;
};

struct ClockTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int SecondsOfDay() const { return (hour * 60 + minute) * 60 + second; }
};

struct DateAndTime {
    CalendarDate date;
    ClockTime time;  // midnight when the text gives none
};

std::optional<DateAndTime> ParseDateText(std::string_view text);
std::optional<ClockTime> ParseTimeText(std::string_view text);

// The broken-down local time of a date and time, normalised by mktime
// (weekday, day of the year, daylight saving filled in). `dayShift` whole
// days are added first.
std::tm LocalTimeOf(const DateAndTime& when, int dayShift = 0);

// `format` applied with strftime, however long the result; empty when the
// result would exceed `kMaxFormattedBytes`.
inline constexpr std::size_t kMaxFormattedBytes = 64 * 1024;
std::string FormatTime(const std::tm& when, const std::string& format);
