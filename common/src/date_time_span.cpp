#include "common/date_time_span.h"

#include <cmath>

namespace {

// Half a second, in days: parts are taken from the span moved this far away
// from zero, so 0.9999999 of a second is one second.
constexpr double kHalfSecond = 5.787037037037037e-6;

double Rounded(double span) {
    return span + (span < 0 ? -kHalfSecond : kHalfSecond);
}

std::int32_t WholePart(double value) {
    const double whole = std::trunc(value);
    if (whole >= 2147483647.0) return 2147483647;
    if (whole <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(whole);
}

std::int32_t Part(double span, double unitsPerDay, std::int32_t modulus) {
    const double total = std::trunc(Rounded(span) * unitsPerDay);
    return static_cast<std::int32_t>(std::fmod(total, modulus));
}

}  // namespace

COleDateTimeSpan::COleDateTimeSpan(std::int32_t days, std::int32_t hours, std::int32_t minutes,
                                   std::int32_t seconds)
    : m_span(days + hours / 24.0 + minutes / 1440.0 + seconds / 86400.0) {}

std::int32_t COleDateTimeSpan::GetDays() const {
    return WholePart(Rounded(m_span));
}
std::int32_t COleDateTimeSpan::GetHours() const {
    return Part(m_span, 24.0, 24);
}
std::int32_t COleDateTimeSpan::GetMinutes() const {
    return Part(m_span, 1440.0, 60);
}
std::int32_t COleDateTimeSpan::GetSeconds() const {
    return Part(m_span, 86400.0, 60);
}
