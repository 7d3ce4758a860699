// The date and time commands run as macro lines: formats, day keywords,
// a day added or taken across month, year and leap-day ends, comparisons,
// and texts that are no date.
#include <ctime>
#include <functional>

#include "commands/date_text.h"
#include "engine/macro_errors.h"
#include "value_commands_fixture.h"

namespace {

// mktime normalises the fields in place, so a day of 0 becomes the last day of the previous month
// and the weekday is recomputed for %A. tm_isdst -1 lets mktime decide daylight saving itself.
std::string Formatted(std::tm when, const char* format) {
    when.tm_isdst = -1;
    std::mktime(&when);
    return FormatTime(when, format);
}

// localtime_r fills the caller's struct rather than a shared one.
std::tm Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

class DateCommands : public ValueCommands {
  protected:
    // Runs a line that stores something of today into `variable`, and
    // accepts the answer of the day before or after the line ran (a run over
    // midnight).
    void ExpectToday(const std::string& line, const std::string& variable,
                     const std::function<std::string(std::tm)>& expected) {
        // Both answers are computed around the run, so a line that crosses midnight matches either
        // the earlier or the later date.
        const std::string before = expected(Today());
        ASSERT_TRUE(Run(line)) << line;
        const std::string after = expected(Today());
        const std::string value = Var(variable);
        EXPECT_TRUE(value == before || value == after) << line << " gave " << value;
    }
};

TEST_F(DateCommands, TodaysDateAndTime) {
    // GetDate stores the month first and a two-digit year.
    ExpectToday("GetDate(%D)", "%D", [](std::tm t) { return Formatted(t, "%m/%d/%y"); });
    // %T is emptied first so that an earlier value cannot satisfy the checks.
    COVEngine::SaveVariable("%T", "");
    ASSERT_TRUE(Run("GetTime(%T)"));
    ASSERT_TRUE(ParseTimeText(Var("%T")).has_value()) << Var("%T");
    EXPECT_EQ(Var("%T").size(), 8u);
}

TEST_F(DateCommands, DayKeywords) {
    struct Keyword {
        const char* word;
        std::function<void(std::tm&)> move;
    };
    // Each keyword is paired with the move that turns today's date into its answer; the empty word
    // stands for no third argument at all.
    const std::vector<Keyword> keywords = {
        {"", [](std::tm&) {}},
        {"today", [](std::tm&) {}},
        {"Yesterday", [](std::tm& t) { t.tm_mday -= 1; }},
        {"TOMORROW", [](std::tm& t) { t.tm_mday += 1; }},
        {"DayBeforeYesterday", [](std::tm& t) { t.tm_mday -= 2; }},
        {"DayAfterTomorrow", [](std::tm& t) { t.tm_mday += 2; }},
        {"OneWeekAgo", [](std::tm& t) { t.tm_mday -= 7; }},
        {"OneWeekFromNow", [](std::tm& t) { t.tm_mday += 7; }},
        {"FirstDayThisMonth", [](std::tm& t) { t.tm_mday = 1; }},
        {"LastDayThisMonth",
         [](std::tm& t) {
             // Day 0 of next month is the last day of this one. On 15 March, for example, the
             // month becomes April and day 0 normalises to 31 March.
             t.tm_mon += 1;
             t.tm_mday = 0;
         }},
        {"FirstDayPrevMonth",
         [](std::tm& t) {
             // In January the month goes to -1, which mktime turns into December of the previous
             // year.
             t.tm_mon -= 1;
             t.tm_mday = 1;
         }},
        {"LastDayPrevMonth", [](std::tm& t) { t.tm_mday = 0; }},
    };
    for (const Keyword& k : keywords) {
        // The keyword is appended, with its comma, only when there is one.
        const std::string line = std::string("GetDateTime(%D,\"%Y-%m-%d %A\"") +
                                 (*k.word ? std::string(",") + k.word : "") + ")";
        ExpectToday(line, "%D", [&](std::tm t) {
            k.move(t);
            return Formatted(t, "%Y-%m-%d %A");
        });
        // A known keyword leaves no error recorded.
        EXPECT_EQ(m_macro.GetLastError(), 0u) << line;
    }
}

TEST_F(DateCommands, UnknownDayKeywordRecords108) {
    COVEngine::SaveVariable("%D", "kept");
    // The line returns 0 but the macro keeps running: the error is recorded rather than fatal, and
    // the variable keeps its old value.
    EXPECT_EQ(Run("GetDateTime(%D,\"%Y\",Someday)"), 0);
    EXPECT_TRUE(m_macro.IsOk());
    EXPECT_EQ(m_macro.GetLastError(), kMacroErrorUnknownDefinition);
    EXPECT_EQ(Var("%D"), "kept");
}

TEST_F(DateCommands, LongFormatsAreNotCut) {
    const std::string format(3000, 'x');
    ASSERT_TRUE(Run("GetDateTime(%D,\"" + format + "%Y\")"));
    // The 3000 literal characters plus a four-digit year give 3004, so nothing is cut.
    EXPECT_EQ(Var("%D").size(), format.size() + 4);
}

TEST_F(DateCommands, DayAddedAndTaken) {
    // Month and year ends roll over, and 2024 and 2000 have 29 February while 2023 does not. A
    // two-digit year of 68 is read as 2068 and 69 as 1969. The time of day is kept, outer blanks
    // are dropped, and 4 July 2024 plus a day is day 187 (31+29+31+30+31+30 = 182, then 5 July).
    RunCases({}, {
                     {"DatePlusDay(\"01/31/99\",\"%m/%d/%Y\",%D)", 1, "%D", "02/01/1999"},
                     {"DatePlusDay(\"12/31/2024\",\"%Y-%m-%d\",%D)", 1, "%D", "2025-01-01"},
                     {"DatePlusDay(\"2024-02-28\",\"%d.%m.%Y\",%D)", 1, "%D", "29.02.2024"},
                     {"DatePlusDay(\"2023-02-28\",\"%d.%m.%Y\",%D)", 1, "%D", "01.03.2023"},
                     {"DateMinusDay(\"03/01/2000\",\"%m/%d/%Y %a\",%D)", 1, "%D", "02/29/2000 Tue"},
                     {"DateMinusDay(\"01/01/68\",\"%Y-%m-%d\",%D)", 1, "%D", "2067-12-31"},
                     {"DateMinusDay(\"01/01/69\",\"%Y-%m-%d\",%D)", 1, "%D", "1968-12-31"},
                     {"DatePlusDay(\"2024-06-30 23:15\",\"%Y-%m-%d %H:%M\",%D)", 1, "%D",
                      "2024-07-01 23:15"},
                     {"DatePlusDay(\" 07/04/2024 \",\"%j\",%D)", 1, "%D", "187"},
                 });
}

TEST_F(DateCommands, TextsThatAreNoDateRecord109) {
    // The refused texts include month 13 or 00, 30 February, 29 February 2023, hour 25, dashes in
    // month-first order, a five-digit year and trailing text. A day keyword such as tomorrow is no
    // date here.
    for (const char* date :
         {"", "tomorrow", "13/01/2024", "02/30/2024", "02/29/2023", "1/2/3", "2024-1-2x",
          "01/22/1998 25:00", "01-22-1998", "99999-01-01", "01/22/1998extra", "00/10/2024"}) {
        const std::string line = std::string("DatePlusDay(\"") + date + "\",\"%Y\",%D)";
        COVEngine::SaveVariable("%D", "kept");
        EXPECT_EQ(Run(line), 0) << line;
        EXPECT_TRUE(m_macro.IsOk()) << line;
        EXPECT_EQ(m_macro.GetLastError(), kMacroErrorBadDateFormat) << line;
        EXPECT_EQ(Var("%D"), "kept") << line;
        // A comparison records the same error for the same text.
        EXPECT_EQ(Run(std::string("IsDateEqual(\"") + date + "\",\"01/01/2000\")"), 0) << date;
        EXPECT_EQ(m_macro.GetLastError(), kMacroErrorBadDateFormat) << date;
    }
}

TEST_F(DateCommands, DateComparisons) {
    // Dates compare by day only, so two times on one day are equal, and the two formats mix
    // freely. IsDateBetween includes both ends and accepts its bounds in either order.
    RunCases(
        {},
        {
            {"IsDateAfter(\"01/23/1998\",\"01/22/1998\")", 1, nullptr, nullptr},
            {"IsDateAfter(\"01/22/1998\",\"01/22/1998\")", 0, nullptr, nullptr},
            {"IsDateAfter(\"01/01/2000\",\"12/31/99\")", 1, nullptr, nullptr},
            {"IsDateBefore(\"12/31/1999\",\"2000-01-01\")", 1, nullptr, nullptr},
            {"IsDateBefore(\"2000-01-01\",\"12/31/1999\")", 0, nullptr, nullptr},
            {"IsDateEqual(\"01/22/98\",\"1998-01-22\")", 1, nullptr, nullptr},
            {"IsDateEqual(\"01/22/1998 08:00\",\"01/22/1998 17:00\")", 1, nullptr, nullptr},
            {"IsDateEqual(\"01/22/1998\",\"01/23/1998\")", 0, nullptr, nullptr},
            {"IsDateBetween(\"01/25/1998\",\"01/22/1998\",\"01/28/1998\")", 1, nullptr, nullptr},
            {"IsDateBetween(\"01/22/1998\",\"01/22/1998\",\"01/28/1998\")", 1, nullptr, nullptr},
            {"IsDateBetween(\"01/28/1998\",\"01/22/1998\",\"01/28/1998\")", 1, nullptr, nullptr},
            {"IsDateBetween(\"01/25/1998\",\"01/28/1998\",\"01/22/1998\")", 1, nullptr, nullptr},
            {"IsDateBetween(\"01/29/1998\",\"01/22/1998\",\"01/28/1998\")", 0, nullptr, nullptr},
        });
}

TEST_F(DateCommands, TimeComparisons) {
    // Missing seconds count as :00, 12 AM is midnight and 12 PM is noon. IsTimeBetween includes
    // its ends, and when the start is later than the end the span wraps past midnight, so 22:00 to
    // 06:00 holds 23:30 and 03:00 but not 12:00.
    RunCases({}, {
                     {"IsTimeAfter(\"01:37:01\",\"01:37:00\")", 1, nullptr, nullptr},
                     {"IsTimeAfter(\"01:37\",\"01:37:00\")", 0, nullptr, nullptr},
                     {"IsTimeBefore(\"9:05\",\"10:00\")", 1, nullptr, nullptr},
                     {"IsTimeBefore(\"1:00 PM\",\"12:59\")", 0, nullptr, nullptr},
                     {"IsTimeEqual(\"12:00 am\",\"00:00:00\")", 1, nullptr, nullptr},
                     {"IsTimeEqual(\"12:30 PM\",\"12:30\")", 1, nullptr, nullptr},
                     {"IsTimeEqual(\"13:30\",\"1:30 pm\")", 1, nullptr, nullptr},
                     {"IsTimeBetween(\"02:00:00\",\"01:37:00\",\"05:30:26\")", 1, nullptr, nullptr},
                     {"IsTimeBetween(\"05:30:26\",\"01:37:00\",\"05:30:26\")", 1, nullptr, nullptr},
                     {"IsTimeBetween(\"06:00\",\"01:37:00\",\"05:30:26\")", 0, nullptr, nullptr},
                     {"IsTimeBetween(\"23:30\",\"22:00\",\"06:00\")", 1, nullptr, nullptr},
                     {"IsTimeBetween(\"03:00\",\"22:00\",\"06:00\")", 1, nullptr, nullptr},
                     {"IsTimeBetween(\"12:00\",\"22:00\",\"06:00\")", 0, nullptr, nullptr},
                 });
}

TEST_F(DateCommands, TextsThatAreNoTimeRecord109) {
    // Refused: hour 24, minute or second 60, an hour past 12 with PM, hour 0 with AM, a one-digit
    // minute, four parts, and no colon at all.
    for (const char* time : {"", "noon", "24:00", "12:60", "12:00:60", "13:00 PM", "0:30 AM",
                             "12:5", "12:00 XM", "12:00:00:00", "1230"}) {
        const std::string line = std::string("IsTimeAfter(\"") + time + "\",\"00:00\")";
        EXPECT_EQ(Run(line), 0) << line;
        EXPECT_TRUE(m_macro.IsOk()) << line;
        EXPECT_EQ(m_macro.GetLastError(), kMacroErrorBadDateFormat) << line;
    }
}

}  // namespace
