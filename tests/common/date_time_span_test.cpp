/*
 * Checks that COleDateTimeSpan splits days into signed parts after rounding to the nearest second,
 * with halves away from zero. So 59.6 seconds is one minute, negative spans give negative parts,
 * and a huge span clamps the days to INT_MAX.
 */
#include "common/date_time_span.h"

#include <gtest/gtest.h>

TEST(DateTimeSpan, PartsRoundHalfASecondAwayFromZero) {
    struct Case {
        double days;
        int d, h, m, s;
    } cases[] = {
        {1.5, 1, 12, 0, 0},    {0.99999999, 1, 0, 0, 0},  // a fraction of a second short of a day
        {-1.25, -1, -6, 0, 0}, {59.6 / 86400.0, 0, 0, 1, 0}, {59.4 / 86400.0, 0, 0, 0, 59},
    };
    for (const auto& c : cases) {
        const COleDateTimeSpan span(c.days);
        EXPECT_EQ(span.GetDays(), c.d) << c.days;
        EXPECT_EQ(span.GetHours(), c.h) << c.days;
        EXPECT_EQ(span.GetMinutes(), c.m) << c.days;
        EXPECT_EQ(span.GetSeconds(), c.s) << c.days;
    }
    EXPECT_EQ(COleDateTimeSpan(1e300).GetDays(), 2147483647);
}
