// What makes a run worth a notification: an own item to move, recommended
// hours that changed, a keyword not collected; a quiet week says nothing.
#include <gtest/gtest.h>

#include "text/Cp936.h"
#include "watch/WatchFindings.h"

namespace dp::tests {
namespace {

KeywordFindings Quiet() {
    KeywordFindings f;
    f.compared = true;
    f.hoursNow = f.hoursBefore = {{2, 21}, {5, 20}};
    PlanRow keep;
    keep.action = PlanAction::Keep;
    f.plan.rows = {keep};
    return f;
}

TEST(WatchFindings, OnlyAWeekWithSomethingToDoHasAFindingsLine) {
    KeywordFindings move = Quiet();
    move.plan.rows.push_back(move.plan.rows.front());
    move.plan.rows.back().action = PlanAction::Relist;
    move.plan.rows.push_back(move.plan.rows.back());
    KeywordFindings hours = Quiet();
    hours.hoursNow = {{5, 20}, {2, 21}};
    KeywordFindings firstWeek = Quiet();
    firstWeek.compared = false;
    firstWeek.hoursBefore.clear();
    KeywordFindings blocked;
    blocked.state = WatchKeywordState::Blocked;
    KeywordFindings skipped;
    skipped.state = WatchKeywordState::Skipped;

    const struct {
        std::vector<KeywordFindings> findings;
        std::string line;
    } cases[] = {
        {{Quiet(), firstWeek, skipped}, ""},
        {{move}, "本周提醒：2件宝贝该换时段"},
        {{Quiet(), hours}, "本周提醒：1个关键词的推荐时段变了"},
        {{move, hours, blocked},
         "本周提醒：2件宝贝该换时段，1个关键词的推荐时段变了，1个关键词没有采集成功"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GbkToUtf8(FindingsLine(c.findings)), c.line);
        EXPECT_EQ(SomethingToAct(c.findings), !c.line.empty()) << c.line;
    }
}

}  // namespace
}  // namespace dp::tests
