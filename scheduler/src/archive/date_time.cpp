/*
 * Stores a moment as a signed count of seconds from 1899-12-30 midnight plus a status, and
 * converts it to and from calendar fields, a fractional day count and strftime text. Calendar math
 * goes through two 1970-based day converters shifted by kEpochDays. FloorDiv splits seconds so
 * that a negative count lands on the earlier day with a non-negative time of day. StatusFor
 * rechecks the year range whenever a count is built from seconds or fractional days.
 */
#include "scheduler/archive/date_time.h"

#include <cmath>
#include <ctime>

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back
// (H. Hinnant's civil-date algorithms).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Counting years from March puts the leap day last, so January and February join the previous
    // year. The era floor division handles negative years. Traced for 1970-01-01, the sum before
    // the last subtraction is 719468, so that date gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    // Inverse of DaysFromCivil: it shifts to the March-based count, splits off 400-year eras of
    // 146097 days, then recovers the year of the era, the day of the year and the month.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March, so mp 10 and 11 are January and February, which the year step
    // below moves into the next year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

// 1899-12-30 counted from 1970-01-01.
const std::int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

// The framework accepts years 100 to 9999.
const std::int64_t kMinSeconds = (DaysFromCivil(100, 1, 1) - kEpochDays) * kSecondsPerDay;
// The last second of 9999-12-31; StatusFor treats both bounds as inclusive.
const std::int64_t kMaxSeconds = (DaysFromCivil(10000, 1, 1) - kEpochDays) * kSecondsPerDay - 1;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // C++ division truncates toward zero, so step down when the remainder is nonzero and the signs
    // differ: FloorDiv(-1, 86400) gives 0, then -1.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int DaysInMonth(std::int64_t year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12; the constructor's || chain tests the month before calling this.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

COleDateTime::DateTimeStatus StatusFor(std::int64_t seconds) {
    return seconds >= kMinSeconds && seconds <= kMaxSeconds ? COleDateTime::valid
                                                            : COleDateTime::invalid;
}

}  // namespace

// Any out-of-range field, including 29 February in a non-leap year or a second of 60, marks the
// object invalid and returns before m_seconds is computed.
COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
        m_status = invalid;
        return;
    }
    m_seconds = (DaysFromCivil(year, month, day) - kEpochDays) * kSecondsPerDay + hour * 3600 +
                minute * 60 + second;
}

COleDateTime COleDateTime::FromSeconds(std::int64_t seconds) {
    COleDateTime result;
    result.m_seconds = seconds;
    result.m_status = StatusFor(seconds);
    return result;
}

COleDateTime COleDateTime::FromVariantDate(double days) {
    COleDateTime result;
    if (!std::isfinite(days) || days < -657435.0 || days > 2958466.0) {
        result.m_status = invalid;
        return result;
    }
    const double whole = std::trunc(days);
    // The fraction is an absolute time of day added to the whole day even when that day is
    // negative: -1.5 gives -86400 + 43200 = -43200 seconds, and -0.5 truncates to 0 and reads as
    // 0.5 does.
    const double fraction = std::fabs(days - whole);
    const auto seconds =
        static_cast<std::int64_t>(std::llround(fraction * static_cast<double>(kSecondsPerDay)));
    result.m_seconds = static_cast<std::int64_t>(whole) * kSecondsPerDay + seconds;
    result.m_status = StatusFor(result.m_seconds);
    return result;
}

double COleDateTime::ToVariantDate() const {
    const std::int64_t day = FloorDiv(m_seconds, kSecondsPerDay);
    const std::int64_t timeOfDay = m_seconds - day * kSecondsPerDay;
    const double fraction = static_cast<double>(timeOfDay) / static_cast<double>(kSecondsPerDay);
    // Reverses that encoding: -43200 floors to day -1 with 43200 left, giving -1 - 0.5 = -1.5.
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

COleDateTime COleDateTime::GetCurrentTime() {
    // The scheduler asks for every task it checks: the local-time conversion
    // is done once per second and thread.
    thread_local std::time_t cachedSecond = -1;
    thread_local COleDateTime cachedTime;
    const std::time_t now = std::time(nullptr);
    if (now != cachedSecond) {
        std::tm local{};
        localtime_r(&now, &local);
        cachedTime =
            COleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
        cachedSecond = now;
    }
    return cachedTime;
}

COleDateTime::Fields COleDateTime::Split() const {
    Fields f{};
    // Floor division keeps rest within 0 to 86399 for negative counts; adding kEpochDays turns the
    // day into the 1970-based count that CivilFromDays takes.
    const std::int64_t day = FloorDiv(m_seconds, kSecondsPerDay);
    std::int64_t rest = m_seconds - day * kSecondsPerDay;
    CivilFromDays(day + kEpochDays, f.year, f.month, f.day);
    f.hour = static_cast<int>(rest / 3600);
    rest %= 3600;
    f.minute = static_cast<int>(rest / 60);
    f.second = static_cast<int>(rest % 60);
    return f;
}

int COleDateTime::GetYear() const {
    return static_cast<int>(Split().year);
}
int COleDateTime::GetMonth() const {
    return Split().month;
}
int COleDateTime::GetDay() const {
    return Split().day;
}
int COleDateTime::GetHour() const {
    return Split().hour;
}
int COleDateTime::GetMinute() const {
    return Split().minute;
}
int COleDateTime::GetSecond() const {
    return Split().second;
}

int COleDateTime::GetDayOfWeek0() const {
    // 1899-12-30 was a Saturday.
    const std::int64_t day = FloorDiv(m_seconds, kSecondsPerDay);
    // Day 0 is a Saturday and yields 6, so 0 means Sunday; the outer +7 and % 7 keep negative days
    // in range, so day -1 gives 5.
    return static_cast<int>(((day + 6) % 7 + 7) % 7);
}

std::int64_t COleDateTime::GetSecondsOfDay() const {
    return m_seconds - FloorDiv(m_seconds, kSecondsPerDay) * kSecondsPerDay;
}

COleDateTime COleDateTime::GetDate() const {
    return FromSeconds(m_seconds - GetSecondsOfDay());
}

std::string COleDateTime::Format(const char* format) const {
    if (m_status == null) return {};
    if (m_status != valid) return "Invalid DateTime";
    const Fields f = Split();
    std::tm tm{};
    tm.tm_year = static_cast<int>(f.year - 1900);
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_wday = GetDayOfWeek0();
    tm.tm_isdst = -1;
    char buffer[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &tm);
#pragma GCC diagnostic pop
    return std::string(buffer, length);
}

COleDateTime COleDateTime::operator+(std::int64_t seconds) const {
    COleDateTime result = FromSeconds(m_seconds + seconds);
    // A valid operand gets a fresh range check, so stepping past year 9999 makes it invalid; any
    // other status carries over.
    if (m_status != valid) result.m_status = m_status;
    return result;
}

COleDateTime NeverDateTime() {
    return COleDateTime(1990, 4, 1, 0, 0, 0);
}
