/*
 * Formats a DateTime as text from one of four separator sets and one of six field selections,
 * padding every field but the year to two digits. Out-of-range arguments return the shared error
 * text instead of a time, and the optional overload formats Now() when no time is given.
 */
#include "analysis/TimeText.h"

namespace dp {
namespace {

// Left-pads to two characters: 7 gives "07", and 12 stays "12".
std::string Padded(int value) {
    std::string text = std::to_string(value);
    if (text.size() < 2)
        text.insert(0, 2 - text.size(), '0');
    return text;
}

}  // namespace

const std::string& TimeTextArgumentError() {
    static const std::string text = "时间_到文本() 命令参数填写有误";
    return text;
}

std::string TimeText(const DateTime& time, int style, int part) {
    // Checked before any formatting, so a bad style or part never reaches the kStyles lookup.
    if (style < 0 || style > 3 || part < 0 || part > 5)
        return TimeTextArgumentError();
    if (part == 0 && style == 0)
        return DateTimeToFullText(time);

    struct Separators {
        std::string afterYear, afterMonth, afterDay, afterHour, afterMinute, afterSecond;
    };
    static const Separators kStyles[4] = {
        {"年", "月", "日", "时", "分", "秒"},
        {"-", "-", "", ":", ":", ""},
        {"/", "/", "", "/", "/", ""},
        {"", "", "", "", "", ""},
    };
    const Separators& s = kStyles[style];
    const std::string year = std::to_string(time.year);
    const std::string month = Padded(time.month);
    const std::string day = Padded(time.day);
    const std::string hour = Padded(time.hour);
    const std::string minute = Padded(time.minute);
    const std::string second = Padded(time.second);

    switch (part) {
        case 0:  // styles 1 to 3: the date, a space in styles 1 and 2, the time
            return year + s.afterYear + month + s.afterMonth + day + (style == 3 ? "" : " ") +
                   hour + s.afterHour + minute + s.afterMinute + second;
        case 1:
            return year + s.afterYear + month + s.afterMonth + day + s.afterDay;
        case 2:
            return month + s.afterMonth + day + s.afterDay;
        case 3:
            return hour + s.afterHour + minute + s.afterMinute + second + s.afterSecond;
        case 4:
            // Only style 0 closes the minute with its unit: hour 9 and minute 5 give "09时05分" in
            // style 0 but "09:05" in style 1, with no trailing colon.
            return hour + s.afterHour + minute + (style == 0 ? s.afterMinute : "");
        default:  // 5
            return minute + s.afterMinute + second + s.afterSecond;
    }
}

std::string TimeText(std::optional<DateTime> time, int style, int part) {
    return TimeText(time ? *time : Now(), style, part);
}

}  // namespace dp
