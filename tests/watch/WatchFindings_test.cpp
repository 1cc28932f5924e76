// What makes a run worth a notification: a note (a stop, a missing login,
// own items not looked up), an own item to move, recommended hours that
// changed, a keyword not collected; a quiet week says nothing.
#include <gtest/gtest.h>

#include "text/Cp936.h"
#include "watch/WatchFindings.h"

namespace dp::tests {
namespace {

KeywordFindings Quiet() {
    KeywordFindings f;
    f.compared = true;
    f.hoursNow = f.hoursBefore = {{2, 21}, {5, 20}};
    return f;
}

PlanRow Row(const std::string& id, PlanAction action, bool timeKnown) {
    PlanRow row;
    row.itemId = id;
    row.action = action;
    row.timeKnown = timeKnown;
    return row;
}

WatchFindings Of(std::vector<KeywordFindings> keywords, std::optional<DelistPlan> plan = {},
                 int keptTimes = 0, std::vector<std::string> notes = {}) {
    WatchFindings f;
    f.keywords = std::move(keywords);
    f.plan = std::move(plan);
    f.ownKeptTimes = keptTimes;
    f.notes = std::move(notes);
    return f;
}

TEST(WatchFindings, OnlyAWeekWithSomethingToDoHasAFindingsLine) {
    DelistPlan moves;
    // Two items to move; one placed only because no time is known for it
    // is no move.
    moves.rows = {Row("1", PlanAction::Relist, true), Row("2", PlanAction::Relist, true),
                  Row("3", PlanAction::Keep, true), Row("4", PlanAction::Relist, false)};
    KeywordFindings hours = Quiet();
    hours.hoursNow = {{5, 20}, {2, 21}};
    KeywordFindings firstWeek = Quiet();
    firstWeek.compared = false;
    firstWeek.hoursBefore.clear();
    KeywordFindings blocked;
    blocked.state = WatchKeywordState::Blocked;
    KeywordFindings skipped;
    skipped.state = WatchKeywordState::Skipped;
    KeywordFindings noTimes;
    noTimes.state = WatchKeywordState::NoTimes;
    KeywordFindings stopped;
    stopped.state = WatchKeywordState::Stopped;

    const struct {
        WatchFindings findings;
        std::string line;
    } cases[] = {
        {Of({Quiet(), firstWeek}), ""},
        {Of({Quiet()}, moves), "本周提醒：2件宝贝该换时段"},
        {Of({Quiet(), hours}), "本周提醒：1个关键词的推荐时段变了"},
        // Every keyword not collected is counted: the blocked one and those after it.
        {Of({hours, blocked, skipped, noTimes}, moves),
         "本周提醒：2件宝贝该换时段，1个关键词的推荐时段变了，3个关键词没有采集成功"},
        {Of({Quiet()}, {}, 30), "我的宝贝：30 件查不到下架时间，按上次已知时间安排"},
        {Of({Quiet(), stopped}, {}, 0, {"运行被停止"}), "运行被停止"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindingsLine(c.findings), c.line);
        EXPECT_EQ(SomethingToAct(c.findings), !c.line.empty()) << c.line;
    }
}

TEST(WatchFindings, TheHoursKeptWithARunReadBackAsSaid) {
    const std::vector<WeekHour> hours = {{5, 22}, {7, 22}, {3, 0}};
    EXPECT_EQ(HoursStoreText(hours), "5:22,7:22,3:0");
    EXPECT_EQ(ParseHoursStoreText("5:22,7:22,3:0"), hours);
    EXPECT_EQ(ParseHoursStoreText(""), std::vector<WeekHour>{});
    for (const char* bad : {"8:1", "1:24", "1:2,", "x", "1:2;3:4", "1"})
        EXPECT_FALSE(ParseHoursStoreText(bad)) << bad;
}

TEST(WatchFindings, AFailedLookupIsNoChangeOfTime) {
    OwnItem failed("600000000001", "", "2026/12/16 03:29:00");
    failed.failure = "查询失败";
    const OwnItem moved("600000000002", "", "2026/12/16 08:29:00");
    const std::vector<SavedOwnItem> before = {{"600000000001", "", "2026/12/09 04:29:00"},
                                              {"600000000002", "", "2026/12/09 03:29:00"}};
    const std::vector<OwnItemChange> changes = OwnTimeChanges({failed, moved}, before);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].itemId, "600000000002");
}

}  // namespace
}  // namespace dp::tests
