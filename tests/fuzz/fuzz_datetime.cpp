/*
 * Reads any bytes as a date and time, then checks every field is in range, the value survives a
 * round trip through serial seconds, and the weekday is 1 to 7.
 */
#include "FuzzInput.h"
#include "text/DateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const dp::DateTime t = dp::TextToDateTime(text);
    DP_FUZZ_CHECK(t.year >= 100 && t.year <= 9999);
    DP_FUZZ_CHECK(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
    DP_FUZZ_CHECK(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59);
    DP_FUZZ_CHECK(t.second >= 0 && t.second <= 59);
    // Going to seconds and back must rebuild the same fields.
    DP_FUZZ_CHECK(dp::FromSerialSeconds(dp::ToSerialSeconds(t)) == t);
    (void)dp::DateTimeToFullText(t);
    const int weekday = dp::DayOfWeek(t);
    DP_FUZZ_CHECK(weekday >= 1 && weekday <= 7);
    return 0;
}
