#pragma once
// The millisecond time stamp of an item page as the date text of the
// delisting-time column, in marketplace time (UTC+8): "2014-7-29 08:00:00".
#include <cstdint>
#include <string>

namespace dp {

// Reads the stamp as the script engine's Number() does: white space around it
// is ignored, "" counts as 0, a decimal number (fraction and exponent allowed,
// truncated toward zero) or "0x" hex digits. False when that gives no number or
// a time beyond +-8.64e15 ms (an invalid Date).
bool ParseStamp(const std::string& text, int64_t& milliseconds);

// Year-month-day without leading zeros and hh:mm:ss; "" when the stamp gives
// no valid date. Stamp 0 or "" gives "1970-1-1 08:00:00".
std::string StampToDateText(const std::string& stamp);

}  // namespace dp
