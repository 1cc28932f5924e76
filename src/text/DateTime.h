#pragma once
// The calendar date-time of the system: local (marketplace) time with whole
// seconds and no zone, from 100-01-01 00:00:00 to 9999-12-31 23:59:59.
#include <cstdint>
#include <string>
#include <string_view>

namespace dp {

struct DateTime {
    int year = 100;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Builds a date-time from fields that form a real date and time; values
// outside the range are clamped to the nearer end. Fields that form no real
// date give the earliest value.
DateTime MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
DateTime EarliestDateTime();  // 100-01-01 00:00:00
DateTime LatestDateTime();    // 9999-12-31 23:59:59

// Seconds since 100-01-01 00:00:00 and back (clamped).
int64_t ToSerialSeconds(const DateTime& t);
DateTime FromSerialSeconds(int64_t seconds);

// Marketplace time is UTC+8 (China Standard Time, no daylight saving).
constexpr int64_t kMarketUtcOffsetSeconds = 8 * 3600;
// Delisting recurs weekly.
constexpr int64_t kSecondsPerWeek = 7 * 24 * 3600;
// Unix seconds (UTC) to marketplace date-time.
DateTime MarketTimeFromUnixSeconds(int64_t unixSeconds);
int64_t UnixSecondsFromMarketTime(const DateTime& t);

// The current marketplace date-time, through the clock seam (Clock.h).
DateTime Now();

DateTime DatePart(const DateTime& t);
DateTime AddDays(const DateTime& t, int64_t days);
double DaysBetween(const DateTime& first, const DateTime& second);  // first - second
int Hour(const DateTime& t);
int DayOfWeek(const DateTime& t);  // 1 = Sunday .. 7 = Saturday
// The weekly moment (weekday, hour, minute, second 0) as it next comes after
// `now`: this week's, or a week later when this week's is not after `now`.
// An item delists at the same weekly moment ever after, so this is when a
// slot of the week, a relisting or a delisting next comes round.
DateTime NextWeekly(const DateTime& now, int dayOfWeek, int hour, int minute = 0);

// Year, separators, month, day, time fields, optional trailing "秒"; every
// failure gives EarliestDateTime().
DateTime TextToDateTime(std::string_view text);

// "%d年%d月%d日" then "%d时%d分%d秒" / "%d时%d分" / "%d时" / nothing.
std::string DateTimeToFullText(const DateTime& t);

}  // namespace dp
