#pragma once
// A signed length of time counted in days, as stored archives and binary
// settings values hold it (a double: 1.5 is a day and twelve hours).
#include <cstdint>

class COleDateTimeSpan {
  public:
    COleDateTimeSpan() = default;
    explicit COleDateTimeSpan(double days) : m_span(days) {}
    COleDateTimeSpan(std::int32_t days, std::int32_t hours, std::int32_t minutes,
                     std::int32_t seconds);

    double GetTotalDays() const { return m_span; }
    // Whole parts, truncated toward zero; hours within a day, minutes within
    // an hour, seconds within a minute (negative for a negative span).
    std::int32_t GetDays() const;
    std::int32_t GetHours() const;
    std::int32_t GetMinutes() const;
    std::int32_t GetSeconds() const;

    bool operator==(const COleDateTimeSpan&) const = default;

  private:
    double m_span = 0.0;
};
