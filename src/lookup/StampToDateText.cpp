#include "lookup/StampToDateText.h"

#include <chrono>
#include <cmath>
#include <string_view>

#include "text/DateTime.h"
#include "text/Number.h"

namespace dp {
namespace {

constexpr double kMaxTimeMilliseconds = 8.64e15;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsScriptSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The whole text as a decimal literal with an optional sign, read like atof
// once its shape is known to be complete.
bool ParseDecimal(std::string_view s, double& value) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (i >= s.size() || !IsDigit(s[i]))
            return false;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
    }
    if (i != s.size())
        return false;
    value = TextToNumber(s);
    return true;
}

}  // namespace

bool ParseStamp(const std::string& text, int64_t& milliseconds) {
    std::string_view s = text;
    while (!s.empty() && IsScriptSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsScriptSpace(s.back()))
        s.remove_suffix(1);
    double value = 0.0;
    if (s.empty()) {
        value = 0.0;
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        value = 0.0;
        for (const char c : s.substr(2)) {
            if (!IsHexDigit(c))
                return false;
            const int digit = IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
            value = value * 16 + digit;
        }
    } else if (!ParseDecimal(s, value)) {
        return false;
    }
    if (!(std::fabs(value) <= kMaxTimeMilliseconds))
        return false;
    milliseconds = static_cast<int64_t>(std::trunc(value));
    return true;
}

std::string StampToDateText(const std::string& stamp) {
    int64_t milliseconds = 0;
    if (!ParseStamp(stamp, milliseconds))
        return {};
    namespace chr = std::chrono;
    // Whole seconds toward the past, so that -1 ms is 07:59:59 of 1970-1-1.
    const chr::sys_seconds local =
        chr::sys_seconds{chr::floor<chr::seconds>(chr::milliseconds{milliseconds})} +
        chr::seconds{kMarketUtcOffsetSeconds};
    const chr::sys_days localDay = chr::floor<chr::days>(local);
    const int secondOfDay = static_cast<int>((local - localDay).count());
    // chrono's year holds only +-32767, and a stamp reaches 275760: the date
    // is taken inside the first 400-year cycle after 1970 (the calendar repeats
    // every 146097 days) and the whole cycles are added back to its year.
    constexpr int64_t kCycleDays = 146097;
    const int64_t days = localDay.time_since_epoch().count();
    const int64_t cycles = days >= 0 ? days / kCycleDays : -((-days + kCycleDays - 1) / kCycleDays);
    const chr::year_month_day date{chr::sys_days{chr::days{days - cycles * kCycleDays}}};
    const int64_t year = static_cast<int>(date.year()) + cycles * 400;
    const unsigned month = static_cast<unsigned>(date.month());
    const unsigned day = static_cast<unsigned>(date.day());
    // Years before 1 would be written with an era suffix; no item delists then.
    if (year < 1)
        return {};

    char time[16];
    const int hour = secondOfDay / 3600;
    const int minute = secondOfDay / 60 % 60;
    const int second = secondOfDay % 60;
    time[0] = static_cast<char>('0' + hour / 10);
    time[1] = static_cast<char>('0' + hour % 10);
    time[2] = ':';
    time[3] = static_cast<char>('0' + minute / 10);
    time[4] = static_cast<char>('0' + minute % 10);
    time[5] = ':';
    time[6] = static_cast<char>('0' + second / 10);
    time[7] = static_cast<char>('0' + second % 10);
    return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day) + " " +
           std::string(time, 8);
}

}  // namespace dp
