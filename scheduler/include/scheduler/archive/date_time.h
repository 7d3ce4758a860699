#pragma once
// A local wall-clock date-time kept as whole seconds from 1899-12-30 00:00:00,
// with a validity status. Stored archives hold it as the framework's day count
// (a double); the conversion happens only at the file boundary
// (FromVariantDate / ToVariantDate), so arithmetic never drifts by rounding.
#include <cstdint>
#include <string>

class COleDateTime {
  public:
    enum DateTimeStatus : std::int32_t { error = -1, valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    // An out-of-range component (month 13, year 10000, ...) gives an invalid
    // date-time.
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    static COleDateTime FromSeconds(std::int64_t seconds);
    // The framework's day count: the whole part counts days from 1899-12-30,
    // the fraction (taken as positive, also for negative counts) the time of
    // day. Rounded to the nearest second. A non-finite or out-of-range count
    // gives an invalid date-time.
    static COleDateTime FromVariantDate(double days);
    double ToVariantDate() const;

    // The current local time, whole seconds.
    static COleDateTime GetCurrentTime();

    std::int64_t GetSeconds() const { return m_seconds; }
    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    bool IsValid() const { return m_status == valid; }

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 0 Sunday to 6 Saturday.
    int GetDayOfWeek0() const;
    // Seconds since midnight.
    std::int64_t GetSecondsOfDay() const;
    // Midnight of the same date.
    COleDateTime GetDate() const;

    // strftime-style format in the C locale; "Invalid DateTime" for an
    // invalid value and "" for a null one.
    std::string Format(const char* format) const;

    COleDateTime operator+(std::int64_t seconds) const;
    COleDateTime operator-(std::int64_t seconds) const { return *this + (-seconds); }
    std::int64_t operator-(const COleDateTime& other) const { return m_seconds - other.m_seconds; }

    bool operator==(const COleDateTime& other) const = default;
    bool operator<(const COleDateTime& other) const { return m_seconds < other.m_seconds; }
    bool operator>(const COleDateTime& other) const { return m_seconds > other.m_seconds; }
    bool operator<=(const COleDateTime& other) const { return m_seconds <= other.m_seconds; }
    bool operator>=(const COleDateTime& other) const { return m_seconds >= other.m_seconds; }

  private:
    struct Fields {
        std::int64_t year;
        int month, day, hour, minute, second;
    };
    Fields Split() const;

    std::int64_t m_seconds = 0;
    DateTimeStatus m_status = valid;
};

inline constexpr std::int64_t kSecondsPerDay = 86400;

// The stored "never" value of last-run and last-scheduled times:
// 1 April 1990 00:00:00.
COleDateTime NeverDateTime();
// The format of every next-run and last-run text.
inline constexpr const char* kRunTimeFormat = "%m/%d/%Y %I:%M:%S %p";
