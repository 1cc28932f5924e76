/*
 * Converts between calendar date-times and a serial count of seconds from 100-01-01 00:00:00,
 * which every arithmetic helper here goes through. Each conversion to serial seconds first passes
 * the fields through MakeDateTime, so invalid fields or years below 100 become the earliest value
 * and years above 9999 the latest. Market time is Unix time shifted by the fixed
 * kMarketUtcOffsetSeconds. Parsing reads year, month and day, then optional time fields, each
 * followed by an ASCII separator or a Chinese unit character; formatting drops trailing zero time
 * fields.
 */
#include "text/DateTime.h"

#include <algorithm>
#include <chrono>

#include "text/Clock.h"
#include "text/Number.h"

namespace dp {
namespace {

namespace chr = std::chrono;

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
constexpr int64_t DaysFromCivil(int year, int month, int day) {
    const chr::year_month_day date{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                                   chr::day{static_cast<unsigned>(day)}};
    return chr::sys_days{date}.time_since_epoch().count();
}

constexpr chr::year_month_day CivilFromDays(int64_t days) {
    return chr::year_month_day{chr::sys_days{chr::days{days}}};
}

// Negative: year 100 lies before the Unix epoch.
constexpr int64_t kOriginDays = DaysFromCivil(100, 1, 1);
// Serial seconds count from 100-01-01 00:00:00.
constexpr int64_t kLatestSerial =
    (DaysFromCivil(9999, 12, 31) - kOriginDays) * kSecondsPerDay + kSecondsPerDay - 1;
// Serial seconds of 1970-01-01 00:00:00, positive because kOriginDays is negative.
constexpr int64_t kUnixEpochSerial = -kOriginDays * kSecondsPerDay;

bool IsRealDate(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    // chrono's year holds only +-32767; leap years repeat every 400 years.
    const chr::year sameLeapYear{year % 400 + 2000};
    return chr::year_month_day{sameLeapYear, chr::month{static_cast<unsigned>(month)},
                               chr::day{static_cast<unsigned>(day)}}
        .ok();
}

bool IsRealTime(int hour, int minute, int second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Reads up to maxDigits digits at i; false when there is none.
bool ReadField(std::string_view s, size_t& i, int maxDigits, int& value) {
    value = 0;
    int count = 0;
    // The digit limit splits run-together digits, so "20240105" reads as 2024, 01 and 05.
    while (count < maxDigits && i < s.size() && IsAsciiDigit(s[i])) {
        value = value * 10 + (s[i++] - '0');
        ++count;
    }
    return count > 0;
}

// Skips one separator at i when there is one: an ASCII character of ascii or
// the unit character unit.
void SkipSeparator(std::string_view s, size_t& i, std::string_view ascii, const std::string& unit) {
    if (i >= s.size())
        return;
    if (ascii.find(s[i]) != std::string_view::npos) {
        ++i;
    } else if (s.substr(i, unit.size()) == unit) {
        i += unit.size();
    }
}

}  // namespace

DateTime EarliestDateTime() {
    return DateTime{};
}

DateTime LatestDateTime() {
    return DateTime{9999, 12, 31, 23, 59, 59};
}

DateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second) {
    // Validity is checked before the year range, so February 30 gives the earliest value in any
    // year.
    if (!IsRealDate(year, month, day) || !IsRealTime(hour, minute, second)) {
        return EarliestDateTime();
    }
    if (year < 100)
        return EarliestDateTime();
    if (year > 9999)
        return LatestDateTime();
    return DateTime{year, month, day, hour, minute, second};
}

int64_t ToSerialSeconds(const DateTime& t) {
    const DateTime c = MakeDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
    return (DaysFromCivil(c.year, c.month, c.day) - kOriginDays) * kSecondsPerDay + c.hour * 3600 +
           c.minute * 60 + c.second;
}

DateTime FromSerialSeconds(int64_t seconds) {
    // Clamping keeps the result inside years 100 to 9999.
    seconds = std::clamp<int64_t>(seconds, 0, kLatestSerial);
    const chr::year_month_day date = CivilFromDays(seconds / kSecondsPerDay + kOriginDays);
    // The seconds within the day, for example 3725 gives 1:02:05.
    const auto rest = static_cast<int>(seconds % kSecondsPerDay);
    return DateTime{static_cast<int>(date.year()),
                    static_cast<int>(static_cast<unsigned>(date.month())),
                    static_cast<int>(static_cast<unsigned>(date.day())),
                    rest / 3600,
                    rest / 60 % 60,
                    rest % 60};
}

DateTime MarketTimeFromUnixSeconds(int64_t unixSeconds) {
    // Clamp first so that the sums below cannot overflow.
    const int64_t limit = kLatestSerial + kUnixEpochSerial;
    // The clamp keeps the sum with the offsets inside int64_t; FromSerialSeconds then clamps it to
    // the valid range.
    unixSeconds = std::clamp<int64_t>(unixSeconds, -limit, limit);
    return FromSerialSeconds(unixSeconds + kMarketUtcOffsetSeconds + kUnixEpochSerial);
}

int64_t UnixSecondsFromMarketTime(const DateTime& t) {
    return ToSerialSeconds(t) - kUnixEpochSerial - kMarketUtcOffsetSeconds;
}

DateTime Now() {
    return MarketTimeFromUnixSeconds(UnixNow());
}

DateTime NextWeekly(const DateTime& now, int dayOfWeek, int hour, int minute) {
    // DayOfWeek counts 1 for Sunday to 7 for Saturday, so from a Friday (6) to a Monday (2) is (2
    // - 6 + 7) % 7 = 3 days.
    const int ahead = (dayOfWeek - DayOfWeek(now) + 7) % 7;
    DateTime at = AddDays(DatePart(now), ahead);
    at.hour = hour;
    at.minute = minute;
    at.second = 0;
    // A moment today that is already reached, or equal to now, moves to next week.
    if (ToSerialSeconds(at) <= ToSerialSeconds(now))
        at = AddDays(at, 7);
    return at;
}

DateTime DatePart(const DateTime& t) {
    const DateTime c = FromSerialSeconds(ToSerialSeconds(t));
    return DateTime{c.year, c.month, c.day, 0, 0, 0};
}

DateTime AddDays(const DateTime& t, int64_t days) {
    // Bounding the day count keeps days * kSecondsPerDay from overflowing; any larger count
    // already saturates at the range's end.
    const int64_t limit = kLatestSerial / kSecondsPerDay + 1;
    days = std::clamp<int64_t>(days, -limit, limit);
    return FromSerialSeconds(ToSerialSeconds(t) + days * kSecondsPerDay);
}

double DaysBetween(const DateTime& first, const DateTime& second) {
    // Positive when first is later than second, with fractions of a day kept.
    return static_cast<double>(ToSerialSeconds(first) - ToSerialSeconds(second)) /
           static_cast<double>(kSecondsPerDay);
}

int Hour(const DateTime& t) {
    return FromSerialSeconds(ToSerialSeconds(t)).hour;
}

int DayOfWeek(const DateTime& t) {
    const chr::sys_days day{chr::days{ToSerialSeconds(t) / kSecondsPerDay + kOriginDays}};
    return static_cast<int>(chr::weekday{day}.c_encoding()) + 1;  // c_encoding: 0 = Sunday
}

namespace {

// The unit characters of date-time texts.
struct DateUnits {
    std::string year = "年";
    std::string month = "月";
    std::string day = "日";
    std::string hour = "时";
    std::string minute = "分";
    std::string second = "秒";
};

const DateUnits& Units() {
    static const DateUnits* const units = new DateUnits;  // used by threads that outlive main
    return *units;
}

}  // namespace

DateTime TextToDateTime(std::string_view text) {
    const auto& [year, month, day, hour, minute, second] = Units();

    std::string folded;
    // The returned view is used only while `folded`, its possible backing store, lives.
    const std::string_view s = FoldFullWidth(text, folded);
    size_t i = 0;
    int fields[6] = {0, 0, 0, 0, 0, 0};
    if (!ReadField(s, i, 4, fields[0]))
        return EarliestDateTime();
    SkipSeparator(s, i, "-./:", year);
    if (!ReadField(s, i, 2, fields[1]))
        return EarliestDateTime();
    SkipSeparator(s, i, "-./:", month);
    if (!ReadField(s, i, 2, fields[2]))
        return EarliestDateTime();
    // Only after the day may a space also separate, so "2024-01-05 13:30" gives 2024, 1, 5, 13, 30
    // and 0.
    SkipSeparator(s, i, " -./:", day);
    ReadField(s, i, 2, fields[3]);  // missing time fields count as 0
    SkipSeparator(s, i, "-./:", hour);
    ReadField(s, i, 2, fields[4]);
    SkipSeparator(s, i, "-./:", minute);
    ReadField(s, i, 2, fields[5]);
    // Whatever remains after the last field must begin with the second unit; any other trailing
    // text makes the whole text invalid.
    if (i != s.size() && s.substr(i, second.size()) != second)
        return EarliestDateTime();
    return MakeDateTime(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
}

std::string DateTimeToFullText(const DateTime& t) {
    const auto& [year, month, day, hour, minute, second] = Units();
    std::string out = std::to_string(t.year) + year + std::to_string(t.month) + month +
                      std::to_string(t.day) + day;
    // For example 2024-01-05 13:30:00 gives "2024年1月5日13时30分", and midnight gives the date alone.
    if (t.second != 0) {
        out += std::to_string(t.hour) + hour + std::to_string(t.minute) + minute +
               std::to_string(t.second) + second;
    } else if (t.minute != 0) {
        out += std::to_string(t.hour) + hour + std::to_string(t.minute) + minute;
    } else if (t.hour != 0) {
        out += std::to_string(t.hour) + hour;
    }
    return out;
}

}  // namespace dp
