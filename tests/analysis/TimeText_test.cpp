/*
 * Checks how TimeText turns a DateTime into text: a table of six parts by four styles, the default
 * full text that drops trailing zero fields, the message text for a style or part out of range,
 * and the current clock time used when no time is given. The clock is fixed through
 * ScopedClockOverride so the expected text is known.
 */
#include "analysis/TimeText.h"

#include <gtest/gtest.h>

#include "support/TestClock.h"
#include "text/Clock.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

const DateTime kMarch5{2014, 3, 5, 7, 8, 9};

TEST(TimeText, PartAndStyleTable) {
    const char* expected[6][4] = {
        {"2014年3月5日7时8分9秒", "2014-03-05 07:08:09", "2014/03/05 07/08/09", "20140305070809"},
        {"2014年03月05日", "2014-03-05", "2014/03/05", "20140305"},
        {"03月05日", "03-05", "03/05", "0305"},
        {"07时08分09秒", "07:08:09", "07/08/09", "070809"},
        {"07时08分", "07:08", "07/08", "0708"},
        {"08分09秒", "08:09", "08/09", "0809"},
    };
    for (int part = 0; part < 6; ++part) {
        for (int style = 0; style < 4; ++style) {
            // Part indexes the rows and style the columns of the table, so each of the 24 pairs is
            // checked against exactly one expected text.
            EXPECT_EQ(TimeText(kMarch5, style, part), expected[part][style])
                << "part " << part << " style " << style;
        }
    }
}

TEST(TimeText, FullTextDropsZeroTail) {
    EXPECT_EQ(TimeText(DateTime{2014, 3, 5, 0, 0, 0}), "2014年3月5日");
    EXPECT_EQ(TimeText(DateTime{2014, 3, 5, 10, 0, 0}), "2014年3月5日10时");
    EXPECT_EQ(TimeText(DateTime{2014, 3, 5, 10, 30, 0}), "2014年3月5日10时30分");
    // Only zeros at the end are dropped: minute 0 stays because seconds 9 follow it.
    EXPECT_EQ(TimeText(DateTime{2014, 7, 29, 8, 0, 9}), "2014年7月29日8时0分9秒");
    EXPECT_EQ(TimeText(DateTime{100, 1, 1, 0, 0, 0}, 1, 0), "100-01-01 00:00:00");
    EXPECT_EQ(TimeText(DateTime{2014, 12, 31, 23, 59, 59}, 2, 0), "2014/12/31 23/59/59");
}

TEST(TimeText, WrongArgumentsGiveTheMessageText) {
    const std::string message = "时间_到文本() 命令参数填写有误";
    EXPECT_EQ(TimeTextArgumentError(), message);
    // Valid pairs are style 0..3 and part 0..5; each pair here lies just outside one range or
    // both.
    const std::pair<int, int> wrong[] = {{0, 6}, {0, -1}, {4, 0}, {-1, 0}, {4, 6}, {100, 2}};
    for (const auto& [style, part] : wrong) {
        EXPECT_EQ(TimeText(kMarch5, style, part), message) << style << " " << part;
        // A left-out time still gives the message, so the arguments are checked whether or not a
        // time was given.
        EXPECT_EQ(TimeText(std::nullopt, style, part), message) << style << " " << part;
    }
}

TEST(TimeText, LeftOutTimeIsNow) {
    // 2014-07-29 08:00:09 in UTC+8.
    ScopedClockOverride fixed([] { return SystemTime{std::chrono::seconds{1406592009}}; });
    EXPECT_EQ(TimeText(), "2014年7月29日8时0分9秒");
    EXPECT_EQ(TimeText(std::nullopt, 1, 2), "07-29");
    EXPECT_EQ(TimeText(std::optional<DateTime>{kMarch5}, 3, 1), "20140305");
}

}  // namespace
}  // namespace dp::tests
