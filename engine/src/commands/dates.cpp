// The date and time commands: today's date and time in strftime formats,
// a day before or after a date, and comparisons of dates and of times.
// Texts that are no date or time record code 109 and answer FALSE; the
// macro goes on.
#include <algorithm>
#include <array>
#include <compare>
#include <ctime>

#include "commands/date_text.h"
#include "commands/dispatch.h"
#include "commands/file_support.h"
#include "common/text_case.h"

namespace {

constexpr const char* kDateFormat = "%m/%d/%y";
constexpr const char* kTimeFormat = "%H:%M:%S";
constexpr int kDaysPerWeek = 7;

std::tm Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Moves `tm` to another day of its calendar, keeping the time of day.
void Renormalise(std::tm& tm) {
    tm.tm_isdst = -1;
    std::mktime(&tm);
}

using DayRule = void (*)(std::tm&);
struct DayKeyword {
    const char* name;
    DayRule apply;
};

// The days GetDateTime can name, counted from now.
constexpr std::array<DayKeyword, 11> kDayKeywords = {{
    {"Today", [](std::tm&) {}},
    {"Yesterday", [](std::tm& tm) { tm.tm_mday -= 1; }},
    {"Tomorrow", [](std::tm& tm) { tm.tm_mday += 1; }},
    {"DayBeforeYesterday", [](std::tm& tm) { tm.tm_mday -= 2; }},
    {"DayAfterTomorrow", [](std::tm& tm) { tm.tm_mday += 2; }},
    {"OneWeekAgo", [](std::tm& tm) { tm.tm_mday -= kDaysPerWeek; }},
    {"OneWeekFromNow", [](std::tm& tm) { tm.tm_mday += kDaysPerWeek; }},
    {"FirstDayThisMonth", [](std::tm& tm) { tm.tm_mday = 1; }},
    // Day 0 of a month is the last day of the one before.
    {"LastDayThisMonth",
     [](std::tm& tm) {
         tm.tm_mon += 1;
         tm.tm_mday = 0;
     }},
    {"FirstDayPrevMonth",
     [](std::tm& tm) {
         tm.tm_mon -= 1;
         tm.tm_mday = 1;
     }},
    {"LastDayPrevMonth", [](std::tm& tm) { tm.tm_mday = 0; }},
}};

int StoreNow(CommandContext& ctx, const char* format) {
    StoreResult(ctx, 1, FormatTime(Now(), format));
    return 1;
}

int GetDate(CommandContext& ctx) {
    return StoreNow(ctx, kDateFormat);
}

int GetTime(CommandContext& ctx) {
    return StoreNow(ctx, kTimeFormat);
}

// GetDateTime(%var, format[, day]): a day keyword, Today when absent.
int GetDateTime(CommandContext& ctx) {
    const std::string day = ctx.ParamCount() >= 3 ? ctx.Word(3) : std::string();
    for (const DayKeyword& keyword : kDayKeywords) {
        if (!day.empty() && !EqualsNoCase(day, keyword.name)) continue;
        std::tm when = Now();
        keyword.apply(when);
        Renormalise(when);
        StoreResult(ctx, 1, FormatTime(when, ctx.Param(2)));
        return 1;
    }
    ctx.macro.RecordError(kMacroErrorUnknownDefinition);
    return 0;
}

std::optional<DateAndTime> DateParam(CommandContext& ctx, int n) {
    std::optional<DateAndTime> when = ParseDateText(ctx.Param(n));
    if (!when) ctx.macro.RecordError(kMacroErrorBadDateFormat);
    return when;
}

std::optional<ClockTime> TimeParam(CommandContext& ctx, int n) {
    std::optional<ClockTime> time = ParseTimeText(ctx.Param(n));
    if (!time) ctx.macro.RecordError(kMacroErrorBadDateFormat);
    return time;
}

// DatePlusDay / DateMinusDay(date, format, %var).
int ShiftDate(CommandContext& ctx, int days) {
    const std::optional<DateAndTime> when = DateParam(ctx, 1);
    if (!when) return 0;
    StoreResult(ctx, 3, FormatTime(LocalTimeOf(*when, days), ctx.Param(2)));
    return 1;
}

int DatePlusDay(CommandContext& ctx) {
    return ShiftDate(ctx, 1);
}

int DateMinusDay(CommandContext& ctx) {
    return ShiftDate(ctx, -1);
}

// The three-way comparison of the days of parameters 1 and 2; nullopt
// when one is no date.
std::optional<std::strong_ordering> CompareDates(CommandContext& ctx) {
    const auto a = DateParam(ctx, 1);
    const auto b = a ? DateParam(ctx, 2) : std::nullopt;
    if (!b) return std::nullopt;
    return a->date <=> b->date;
}

std::optional<std::strong_ordering> CompareTimes(CommandContext& ctx) {
    const auto a = TimeParam(ctx, 1);
    const auto b = a ? TimeParam(ctx, 2) : std::nullopt;
    if (!b) return std::nullopt;
    return a->SecondsOfDay() <=> b->SecondsOfDay();
}

int IsDateAfter(CommandContext& ctx) {
    const auto order = CompareDates(ctx);
    return order && *order > 0;
}

int IsDateBefore(CommandContext& ctx) {
    const auto order = CompareDates(ctx);
    return order && *order < 0;
}

int IsDateEqual(CommandContext& ctx) {
    const auto order = CompareDates(ctx);
    return order && *order == 0;
}

// The bounds count as inside, and may come in either order.
int IsDateBetween(CommandContext& ctx) {
    std::array<CalendarDate, 3> days;
    for (int n = 1; n <= 3; ++n) {
        const auto when = DateParam(ctx, n);
        if (!when) return 0;
        days[static_cast<std::size_t>(n - 1)] = when->date;
    }
    const auto [low, high] = std::minmax(days[1], days[2]);
    return low <= days[0] && days[0] <= high;
}

int IsTimeAfter(CommandContext& ctx) {
    const auto order = CompareTimes(ctx);
    return order && *order > 0;
}

int IsTimeBefore(CommandContext& ctx) {
    const auto order = CompareTimes(ctx);
    return order && *order < 0;
}

int IsTimeEqual(CommandContext& ctx) {
    const auto order = CompareTimes(ctx);
    return order && *order == 0;
}

// The bounds count as inside; a start later than the end is a range over
// midnight ("22:00" to "06:00").
int IsTimeBetween(CommandContext& ctx) {
    std::array<int, 3> seconds{};
    for (int n = 1; n <= 3; ++n) {
        const auto time = TimeParam(ctx, n);
        if (!time) return 0;
        seconds[static_cast<std::size_t>(n - 1)] = time->SecondsOfDay();
    }
    const auto [value, start, end] = seconds;
    if (start <= end) return start <= value && value <= end;
    return value >= start || value <= end;
}

}  // namespace

void RegisterDatesCommands(DispatchTable& table) {
    table.Register(kCmdGetDate, GetDate);
    table.Register(kCmdGetTime, GetTime);
    table.Register(kCmdGetDateTime, GetDateTime);
    table.Register(kCmdDatePlusDay, DatePlusDay);
    table.Register(kCmdDateMinusDay, DateMinusDay);
    table.Register(kCmdIsDateAfter, IsDateAfter);
    table.Register(kCmdIsDateBefore, IsDateBefore);
    table.Register(kCmdIsDateEqual, IsDateEqual);
    table.Register(kCmdIsDateBetween, IsDateBetween);
    table.Register(kCmdIsTimeAfter, IsTimeAfter);
    table.Register(kCmdIsTimeBefore, IsTimeBefore);
    table.Register(kCmdIsTimeEqual, IsTimeEqual);
    table.Register(kCmdIsTimeBetween, IsTimeBetween);
}
