// A plan is out of date exactly when what it was made from changed, and
// says which; the same data a moment later leaves it current.
#include "plan/PlanStale.h"

#include <gtest/gtest.h>

#include <functional>

#include "text/Cp936.h"

namespace dp::tests {
namespace {

// Sunday 13 December 2026, 10:00 marketplace time.
const DateTime kNow = MakeDateTime(2026, 12, 13, 10, 0, 0);

// One collected competitor row with a fixed sales count and the given delist text and id. press
// tells collections apart and defaults to 1.
AnalysisRow Competitor(const std::string& id, const std::string& delist, uint64_t press = 1) {
    ItemRow cells;
    cells[kColCount] = "100";
    cells[kColDelist] = delist;
    cells[kColItemId] = id;
    return AnalysisRowOf(cells, press);
}

// Everything a plan is made from: competitor rows, analysis options and own items. Each case
// starts from a fresh Data and edits it only after the plan is made.
struct Data {
    std::vector<AnalysisRow> rows = {Competitor("900001", "2026-12-16 10:10:00"),
                                     Competitor("900002", "2026-12-17 11:10:00")};
    AnalysisOptions options;
    std::vector<OwnItem> items = {{"100001", "", "2026-12-15 03:10:00"},
                                  {"100002", "", "2026-12-13 22:05:00"}};
};

// change edits the data after the plan is made. minutesLater moves the check moment past kNow.
// expected is what PlanChangeSince must report.
struct StaleCase {
    const char* name;
    std::function<void(Data&)> change;
    int minutesLater;
    PlanChange expected;
};

class PlanStaleTable : public ::testing::TestWithParam<StaleCase> {};

// The plan comes from the untouched data at kNow. It is then compared with the grid key of the
// edited rows and options and with the edited items, at the later moment.
TEST_P(PlanStaleTable, SaysWhatChanged) {
    const StaleCase& c = GetParam();
    Data data;
    const DelistPlan plan =
        MakeDelistPlan(data.items, AnalyseSlots(data.rows, kNow, data.options), kNow);
    c.change(data);
    // Going through serial seconds carries minutes over hours and days: 36*60+20 minutes after
    // Sunday 10:00 is Monday 22:20.
    const DateTime later = FromSerialSeconds(ToSerialSeconds(kNow) + c.minutesLater * 60);
    EXPECT_EQ(PlanChangeSince(plan, GridKeyOf(data.rows, data.options), data.items, later),
              c.expected);
}

// Monday 22:30 is 36 h 30 min after kNow, and RelistDue starts ten minutes ahead of it. So 36 h 19
// min still reports None and 36 h 20 min reports RelistDue. The last lambda names each instance
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Changes, PlanStaleTable,
    ::testing::Values(
        StaleCase{"NothingChanged", [](Data&) {}, 0, PlanChange::None},
        // Sorting the table, or opening another page, changes no data.
        StaleCase{"RowsInAnotherOrder", [](Data& d) { std::swap(d.rows[0], d.rows[1]); }, 0,
                  PlanChange::None},
        StaleCase{"ANewCollection",
                  [](Data& d) { d.rows.push_back(Competitor("900003", "2026-12-16 21:00:00", 2)); },
                  0, PlanChange::Collection},
        StaleCase{"TheSameItemsCollectedAgain",
                  [](Data& d) {
                      // The same items and times under another press value still count as a new
                      // collection, so the press is part of what the key compares.
                      for (AnalysisRow& row : d.rows)
                          row.press = 2;
                  },
                  0, PlanChange::Collection},
        StaleCase{"AnotherBuyingActivity",
                  [](Data& d) {
                      // Moves weight between two hours of the profile and keeps its sum, yet the
                      // settings still count as changed.
                      d.options.profile[21] += 0.01;
                      d.options.profile[3] -= 0.01;
                  },
                  0, PlanChange::Settings},
        StaleCase{"ANewLookup", [](Data& d) { d.items[0].delistText = "2026-12-16 21:00:00"; }, 0,
                  PlanChange::Lookup},
        StaleCase{"AnItemAdded",
                  [](Data& d) {
                      // Adding an item without a time changes the list, not a lookup.
                      d.items.push_back({"100003", "", ""});
                  },
                  0, PlanChange::List},
        StaleCase{"ATitleChanged", [](Data& d) { d.items[1].title = "dress"; }, 0,
                  PlanChange::List},
        // The night item relists at Monday 22:30 (its best free cell after
        // Sunday 22:00, which the other item keeps).
        StaleCase{"LongBeforeTheFirstRelistMoment", [](Data&) {}, 36 * 60 + 19, PlanChange::None},
        StaleCase{"TenMinutesBeforeIt", [](Data&) {}, 36 * 60 + 20, PlanChange::RelistDue},
        StaleCase{"AfterIt", [](Data&) {}, 40 * 60, PlanChange::RelistDue}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// At Sunday 22:25 the Sunday 22:30 cell is closer than the ten-minute lead, so the relist goes to
// the next Sunday. Checked at that same moment, the plan is therefore not due.
TEST(PlanStale, RelistMomentsAreAtLeastTheLeadAhead) {
    const std::vector<OwnItem> items = {{"100001", "", "2026-12-15 03:10:00"}};
    // At 22:25 on Sunday, Sunday 22:30 is five minutes away: a week later.
    const DateTime late = MakeDateTime(2026, 12, 13, 22, 25, 0);
    const DelistPlan plan = MakeDelistPlan(items, AnalyseSlots({}, late), late);
    EXPECT_EQ(RelistText(plan.rows[0]), "2026-12-20 22:30:00");
    EXPECT_EQ(PlanChangeSince(plan, plan.gridKey, items, late), PlanChange::None);
}

// None gives empty text; every other change gives a message naming it.
TEST(PlanStale, TheMarkNamesTheChange) {
    EXPECT_EQ(PlanChangeText(PlanChange::None), "");
    EXPECT_EQ(PlanChangeText(PlanChange::RelistDue), "有宝贝的重新上架时刻已过或不到10分钟");
    EXPECT_EQ(PlanChangeText(PlanChange::Collection),
              "竞品数据变了（新的采集、导入或打开的历史记录）");
}

}  // namespace
}  // namespace dp::tests
