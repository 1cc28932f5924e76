/*
 * Checks DateTime: building one from fields with clamping, a serial count of seconds from the
 * earliest moment, calendar arithmetic, weekday numbers, the market's UTC+8 conversion, and
 * parsing and formatting of date text. Fields that form no real date, and text that cannot be
 * read, both give EarliestDateTime, so that value also marks failure. Values beyond the range
 * clamp to EarliestDateTime or LatestDateTime. Now reads through the clock seam, so a
 * ScopedClockOverride fixes its result.
 */
#include "text/DateTime.h"

#include <gtest/gtest.h>

#include "support/TestClock.h"
#include "table/LookupFailure.h"
#include "text/Clock.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

// The range runs from year 100 through 9999. 99-12-31 23:59:59 clamps up to the earliest moment
// and 10000-01-01 clamps down to the latest; 100-01-01 00:00:00 and 9999-12-31 23:59:59 are those
// limits themselves.
TEST(DateTimeRange, MakeClampsAndRejects) {
    EXPECT_EQ(MakeDateTime(2014, 7, 29, 8, 5, 9), (DateTime{2014, 7, 29, 8, 5, 9}));
    EXPECT_EQ(MakeDateTime(2012, 2, 29), (DateTime{2012, 2, 29, 0, 0, 0}));
    EXPECT_EQ(MakeDateTime(99, 12, 31, 23, 59, 59), EarliestDateTime());
    EXPECT_EQ(MakeDateTime(10000, 1, 1), LatestDateTime());
    EXPECT_EQ(MakeDateTime(100, 1, 1), EarliestDateTime());
    EXPECT_EQ(MakeDateTime(9999, 12, 31, 23, 59, 59), LatestDateTime());
    // Fields that form no real date or time.
    EXPECT_EQ(MakeDateTime(2014, 2, 29), EarliestDateTime());
    // 1900 is divisible by 100 but not by 400, so it has no February 29; 2012 above does.
    EXPECT_EQ(MakeDateTime(1900, 2, 29), EarliestDateTime());
    EXPECT_EQ(MakeDateTime(2014, 13, 1), EarliestDateTime());
    EXPECT_EQ(MakeDateTime(2014, 0, 1), EarliestDateTime());
    EXPECT_EQ(MakeDateTime(2014, 4, 31), EarliestDateTime());
    EXPECT_EQ(MakeDateTime(2014, 7, 29, 24), EarliestDateTime());
    EXPECT_EQ(MakeDateTime(2014, 7, 29, 0, 60), EarliestDateTime());
    EXPECT_EQ(MakeDateTime(2014, 7, 29, 0, 0, -1), EarliestDateTime());
}

TEST(DateTimeRange, SerialSecondsClamp) {
    // Serial seconds start at 0 on the earliest moment. 59011459200 is 683003 whole days of 86400
    // s, and latest + 1 is 3615900 days.
    EXPECT_EQ(ToSerialSeconds(EarliestDateTime()), 0);
    EXPECT_EQ(ToSerialSeconds(LatestDateTime()), 312413759999);
    EXPECT_EQ(ToSerialSeconds(MakeDateTime(1970, 1, 1)), 59011459200);
    EXPECT_EQ(FromSerialSeconds(-5), EarliestDateTime());
    EXPECT_EQ(FromSerialSeconds(INT64_MAX), LatestDateTime());
    // 3661 s is 1 h, 1 min and 1 s past the 1970 midnight.
    EXPECT_EQ(FromSerialSeconds(59011459200 + 3661), (DateTime{1970, 1, 1, 1, 1, 1}));
    EXPECT_EQ(AddDays(LatestDateTime(), 1), LatestDateTime());
    EXPECT_EQ(AddDays(EarliestDateTime(), -1), EarliestDateTime());
    // Extreme day counts clamp to the range instead of overflowing.
    EXPECT_EQ(AddDays(MakeDateTime(2014, 7, 29), INT64_MAX), LatestDateTime());
    EXPECT_EQ(AddDays(MakeDateTime(2014, 7, 29), INT64_MIN), EarliestDateTime());
}

TEST(DateTimeOps, CalendarArithmetic) {
    const DateTime t = MakeDateTime(2014, 7, 29, 8, 30, 15);
    EXPECT_EQ(DatePart(t), MakeDateTime(2014, 7, 29));
    // Adding three days to July 29 crosses into August and keeps the time of day.
    EXPECT_EQ(AddDays(t, 3), MakeDateTime(2014, 8, 1, 8, 30, 15));
    EXPECT_EQ(AddDays(MakeDateTime(2012, 2, 28), 1), MakeDateTime(2012, 2, 29));
    EXPECT_EQ(AddDays(MakeDateTime(2014, 1, 1), -1), MakeDateTime(2013, 12, 31));
    // The result is the first argument minus the second in fractional days: one day and twelve
    // hours gives 1.5, and swapping the arguments gives -1.5.
    EXPECT_DOUBLE_EQ(DaysBetween(MakeDateTime(2014, 7, 30, 12), MakeDateTime(2014, 7, 29)), 1.5);
    EXPECT_DOUBLE_EQ(DaysBetween(MakeDateTime(2014, 7, 29), MakeDateTime(2014, 7, 30, 12)), -1.5);
    EXPECT_EQ(Hour(t), 8);
    EXPECT_EQ(Hour(MakeDateTime(2014, 7, 29, 23, 59, 59)), 23);
}

TEST(DateTimeOps, DayOfWeekStartsOnSunday) {
    // Numbering runs 1 for Sunday to 7 for Saturday. 2014-07-29 is a Tuesday, so 3, whatever the
    // hour; 2000-01-01 is a Saturday (7) and 1970-01-01 a Thursday (5).
    EXPECT_EQ(DayOfWeek(MakeDateTime(2014, 7, 27)), 1);  // Sunday
    EXPECT_EQ(DayOfWeek(MakeDateTime(2014, 7, 29, 23)), 3);
    EXPECT_EQ(DayOfWeek(MakeDateTime(2000, 1, 1)), 7);
    EXPECT_EQ(DayOfWeek(MakeDateTime(1970, 1, 1)), 5);
    EXPECT_EQ(DayOfWeek(EarliestDateTime()), 6);
    EXPECT_EQ(DayOfWeek(LatestDateTime()), 6);
}

// A weekly moment comes round once a week: later this week, or a week on
// when this week's is now or already past.
TEST(DateTimeOps, NextWeeklyIsTheFirstMomentAfterNow) {
    // Day numbers here use DayOfWeek's numbering (1 for Sunday). Because a match at exactly now
    // moves a week on, the result is always strictly after now.
    const DateTime now{2026, 12, 13, 14, 30, 0};  // a Sunday
    const struct {
        int dayOfWeek, hour, minute;
        DateTime next;
    } cases[] = {
        {1, 15, 0, {2026, 12, 13, 15, 0, 0}},    // later today
        {1, 14, 30, {2026, 12, 20, 14, 30, 0}},  // this very moment: next week
        {1, 9, 0, {2026, 12, 20, 9, 0, 0}},      // earlier today
        {2, 0, 0, {2026, 12, 14, 0, 0, 0}},      // tomorrow at midnight
        {7, 23, 59, {2026, 12, 19, 23, 59, 0}},  // Saturday, across the month's days
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextWeekly(now, c.dayOfWeek, c.hour, c.minute), c.next)
            << c.dayOfWeek << " " << c.hour << ":" << c.minute;
    // Across a year's end.
    EXPECT_EQ(NextWeekly(DateTime{2026, 12, 31, 12, 0, 0}, 6, 8), (DateTime{2027, 1, 1, 8, 0, 0}));
}

TEST(DateTimeMarket, UtcPlusEight) {
    // The market clock runs eight hours ahead of UTC. Unix 0 reads as 08:00, 1406592000
    // (2014-07-29 00:00 UTC) reads as 08:00 the same day, and eight hours plus one second before
    // Unix 0 is the last second of 1969 at market time.
    EXPECT_EQ(MarketTimeFromUnixSeconds(0), MakeDateTime(1970, 1, 1, 8));
    EXPECT_EQ(MarketTimeFromUnixSeconds(1406592000), MakeDateTime(2014, 7, 29, 8));
    EXPECT_EQ(MarketTimeFromUnixSeconds(-8 * 3600 - 1), MakeDateTime(1969, 12, 31, 23, 59, 59));
    EXPECT_EQ(UnixSecondsFromMarketTime(MakeDateTime(2014, 7, 29, 8)), 1406592000);
    EXPECT_EQ(MarketTimeFromUnixSeconds(INT64_MIN), EarliestDateTime());
    EXPECT_EQ(MarketTimeFromUnixSeconds(INT64_MAX), LatestDateTime());
}

TEST(DateTimeMarket, NowReadsTheClockSeam) {
    // 1406592009 is 2014-07-29 00:00:09 UTC, which is 08:00:09 at market time.
    ScopedClockOverride fixed([] { return SystemTime{std::chrono::seconds{1406592009}}; });
    EXPECT_EQ(Now(), MakeDateTime(2014, 7, 29, 8, 0, 9));
}

TEST(DateTimeText, ParseCases) {
    struct Case {
        std::string text;
        DateTime expected;
    };
    const DateTime bad = EarliestDateTime();
    // Accepted: the separators - / . : and the Chinese unit characters, compact runs of 14 or 8
    // digits, full-width digits and signs, and a trailing 秒. Left-out minutes and seconds read as
    // 0. Refused: blanks at either end, a 'T', a doubled separator, a cut-short date, fields out
    // of range and years below 100.
    const Case cases[] = {
        {"2014-07-29 08:05:09", {2014, 7, 29, 8, 5, 9}},
        {"2014/7/29", {2014, 7, 29, 0, 0, 0}},
        {"2014.7.29 8.5.9", {2014, 7, 29, 8, 5, 9}},
        {"2014:7:29:8:5:9", {2014, 7, 29, 8, 5, 9}},
        {"2014-7-29-8-5-9", {2014, 7, 29, 8, 5, 9}},
        {"2014年7月29日8时5分9秒", {2014, 7, 29, 8, 5, 9}},
        {"2014年7月29日8时", {2014, 7, 29, 8, 0, 0}},
        {"2014年7月29日", {2014, 7, 29, 0, 0, 0}},
        {"20140729080509", {2014, 7, 29, 8, 5, 9}},
        {"20140729", {2014, 7, 29, 0, 0, 0}},
        {"2014-7-29 8:05", {2014, 7, 29, 8, 5, 0}},
        {"2014-07-29 08:05:09" + std::string("秒"), {2014, 7, 29, 8, 5, 9}},
        {"２０１４－０７－２９　０８：０５", {2014, 7, 29, 8, 5, 0}},
        {"1970-1-1 08:00:00", {1970, 1, 1, 8, 0, 0}},
        {"9999-12-31 23:59:59", {9999, 12, 31, 23, 59, 59}},
        // Failures.
        {"", bad},
        {ConnectionErrorText(), bad},
        {TimeErrorText(), bad},
        {"2014-07", bad},
        {"2014-07-", bad},
        {"2014-02-30", bad},
        {"2014-13-01", bad},
        {"2014-07-29 24:00:00", bad},
        {"2014-07-29 08:60", bad},
        {"2014-07-29 08:00:60", bad},
        {"2014-07-29 08:00:00x", bad},
        {"2014-07-29 08:00:00 ", bad},
        {" 2014-07-29", bad},
        {"2014-07-29T08:00", bad},
        {"2014--07-29", bad},
        {"0099-12-31", bad},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToDateTime(c.text), c.expected) << c.text;
    }
}

TEST(DateTimeText, FullText) {
    struct Case {
        DateTime time;
        const char* expected;
    };
    // Trailing zero fields are dropped: a whole hour prints no minutes, and midnight prints the
    // date alone. A zero minute is kept when a nonzero second follows ("8时0分9秒"), and hour 0 is
    // kept when a nonzero minute follows ("0时1分").
    const Case cases[] = {
        {{2014, 7, 29, 8, 0, 0}, "2014年7月29日8时"},
        {{2014, 7, 29, 8, 0, 9}, "2014年7月29日8时0分9秒"},
        {{2014, 7, 29, 0, 0, 0}, "2014年7月29日"},
        {{2014, 3, 5, 10, 30, 0}, "2014年3月5日10时30分"},
        {{2014, 3, 5, 0, 1, 0}, "2014年3月5日0时1分"},
        {{100, 1, 1, 0, 0, 0}, "100年1月1日"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateTimeToFullText(c.time), c.expected) << c.expected;
    }
}

TEST(DateTimeText, FullTextReadsBack) {
    const DateTime times[] = {
        {2014, 7, 29, 8, 0, 9}, {2014, 3, 5, 10, 30, 0}, {2014, 7, 29, 8, 0, 0}};
    // Formatting and then parsing gives back the same value, so every full text shown is readable
    // by TextToDateTime.
    for (const DateTime& t : times) {
        EXPECT_EQ(TextToDateTime(DateTimeToFullText(t)), t);
    }
}

}  // namespace
}  // namespace dp::tests
