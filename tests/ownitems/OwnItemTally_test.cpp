// One rule for "has a time" wherever the own items are counted: a time that
// parses; a failure text or anything else is none.
#include "ownitems/OwnItemTally.h"

#include <gtest/gtest.h>

#include "text/Cp936.h"

namespace dp::tests {
namespace {

TEST(OwnItemTally, HasATimeMeansATimeThatParses) {
    const struct {
        const char* text;  // UTF-8
        bool time;
    } cases[] = {
        {"2026-12-13 22:05:00", true}, {"2026/12/13 22:05:00", true}, {"", false},
        {"连接错误！", false},         {"错误时间！", false},         {"下周二", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasDelistTime(c.text), c.time) << c.text;
}

TEST(OwnItemTally, CountsTimesFailuresAndTheRest) {
    std::vector<OwnItem> items = {{"1", "", "2026-12-13 22:05:00"},
                                  {"2", "", "连接错误！"},
                                  {"3", "", ""},
                                  {"4", "", "soon"},
                                  {"5", "", "2026/12/14 01:00:00"},
                                  {"6", "", "2026/12/14 01:00:00"}};
    // Times found yesterday, but the sixth's a week before.
    const DateTime now = MakeDateTime(2026, 12, 14, 12, 0, 0);
    for (OwnItem& item : items)
        item.foundAt = MakeDateTime(2026, 12, 13, 12, 0, 0);
    items[5].foundAt = MakeDateTime(2026, 12, 6, 12, 0, 0);
    EXPECT_EQ(TallyOwnItems(items), (OwnItemTally{6, 3, 1, 2}));
    std::vector<std::string> asked;
    for (const OwnItem& item : ItemsToLookUp(items, LookUpWhich::WithoutTime, now))
        asked.push_back(item.itemId);
    EXPECT_EQ(asked, (std::vector<std::string>{"2", "3", "4", "6"}));
    EXPECT_EQ(ItemsToLookUp(items, LookUpWhich::All, now).size(), 6u);
}

}  // namespace
}  // namespace dp::tests
