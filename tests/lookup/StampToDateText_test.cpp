/*
 * Checks StampToDateText turning a millisecond stamp into date text with unpadded month and day,
 * eight hours ahead of UTC, and giving empty text for anything that is not one number within
 * range; also checks ParseStamp, which reads the milliseconds, takes empty text as 0 and truncates
 * a fraction toward zero.
 */
#include "lookup/StampToDateText.h"

#include <gtest/gtest.h>

namespace dp::tests {
namespace {

TEST(StampToDateText, MarketTimeTexts) {
    struct Case {
        const char* stamp;
        const char* expected;
    };
    // Worked case: 1406592000000 ms is 1406592000 s, midnight UTC on 2014-07-29, which prints as
    // 08:00:00; "-28800000" lands exactly on midnight, and 8640000000000000 is the largest stamp
    // accepted.
    const Case cases[] = {
        {"0", "1970-1-1 08:00:00"},
        {"", "1970-1-1 08:00:00"},  // an empty stamp counts as 0
        {"  ", "1970-1-1 08:00:00"},
        {"1406592000000", "2014-7-29 08:00:00"},
        {"1406592009999", "2014-7-29 08:00:09"},  // milliseconds are dropped
        {"1406563200000", "2014-7-29 00:00:00"},
        {"1406649599000", "2014-7-29 23:59:59"},
        {"1409500800000", "2014-9-1 00:00:00"},    // first of a month: day "1"
        {"1419955200000", "2014-12-31 00:00:00"},  // December: month "12"
        {"1419984000000", "2014-12-31 08:00:00"},
        {"1420041599000", "2014-12-31 23:59:59"},
        {"1420041600000", "2015-1-1 00:00:00"},  // 16:00 UTC is already the next day
        {"951753600000", "2000-2-29 00:00:00"},
        {"-1", "1970-1-1 07:59:59"},
        {"-28800000", "1970-1-1 00:00:00"},
        {" 1406592000000\t", "2014-7-29 08:00:00"},
        {"1406592000000.9", "2014-7-29 08:00:00"},
        {"1.4065920e12", "2014-7-29 08:00:00"},
        {"0x10", "1970-1-1 08:00:00"},
        {"8640000000000000", "275760-9-13 08:00:00"},  // the last valid time
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StampToDateText(c.stamp), c.expected) << '"' << c.stamp << '"';
    }
}

// Trailing letters, digit separators, non-finite words, incomplete numbers, a value one past the
// largest, an overflowing exponent, non-ASCII bytes and a second number each give empty text.
TEST(StampToDateText, NoNumberGivesEmptyText) {
    const char* stamps[] = {"abc",
                            "12ab",
                            "1,406,592,000,000",
                            "Infinity",
                            "NaN",
                            "0x",
                            "1e",
                            "--1",
                            ".",
                            "8640000000000001",
                            "1e400",
                            "\xD6\xD0",
                            "1406592000000 1"};
    for (const char* stamp : stamps) {
        EXPECT_EQ(StampToDateText(stamp), "") << '"' << stamp << '"';
    }
}

// ms is preset to -1 so that each success can be seen to overwrite it.
TEST(ParseStamp, ReadsMilliseconds) {
    int64_t ms = -1;
    ASSERT_TRUE(ParseStamp("1406592000123", ms));
    EXPECT_EQ(ms, 1406592000123);
    ASSERT_TRUE(ParseStamp("", ms));
    EXPECT_EQ(ms, 0);
    ASSERT_TRUE(ParseStamp("-2.9", ms));
    EXPECT_EQ(ms, -2);  // truncated toward zero
    EXPECT_FALSE(ParseStamp("x", ms));
}

}  // namespace
}  // namespace dp::tests
