#pragma once
// A date-time as text, with a choice of fields (part) and separators (style).
// Pure: keeps no state and shows nothing.
#include <optional>
#include <string>

#include "text/DateTime.h"

namespace dp {

// style: 0 unit characters, 1 "-" and ":", 2 "/" everywhere, 3 none.
// part: 0 date and time, 1 date, 2 month and day, 3 time, 4 hour and minute,
// 5 minute and second. Part 0 with style 0 is the full text (DateTimeToFullText).
// Any other style or part gives the wrong-arguments text in place of a time.
std::string TimeText(const DateTime& time, int style = 0, int part = 0);
// Without a time: the current marketplace date-time.
std::string TimeText(std::optional<DateTime> time = std::nullopt, int style = 0, int part = 0);

// "时间_到文本() 命令参数填写有误".
const std::string& TimeTextArgumentError();

}  // namespace dp
