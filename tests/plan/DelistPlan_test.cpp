// The plan over small grids whose recommendation order is known: with no
// competitors the order is 22:00 of each day (column 1 first), then 21:00 of
// each day, then 23:00, ...
#include "plan/DelistPlan.h"
#include "plan/PlanTargetsText.h"

#include <gtest/gtest.h>

#include <map>

#include "analysis/TimeText.h"
#include "table/ItemTable.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

// Sunday 13 December 2026, 10:00 marketplace time.
const DateTime kNow = MakeDateTime(2026, 12, 13, 10, 0, 0);

AnalysisRow Competitor(const std::string& id, const std::string& delist, const std::string& count) {
    ItemRow cells;
    cells[kColCount] = count;
    cells[kColDelist] = delist;
    cells[kColItemId] = id;
    return AnalysisRowOf(cells, 1);
}

SlotAnalysis Competitors(const std::vector<AnalysisRow>& rows, const std::vector<OwnItem>& own) {
    AnalysisOptions options;
    for (const OwnItem& item : own)
        options.ownItemIds.insert(item.itemId);
    return AnalyseSlots(rows, DatePart(kNow), options);
}

struct Expect {
    PlanAction action;
    int column;
    int hour;
    int minute;
};

struct PlanCase {
    const char* name;
    std::vector<OwnItem> own;  // delisting texts in UTF-8
    std::vector<AnalysisRow> competitors;
    std::vector<Expect> rows;  // in the order of `own`
};

class DelistPlanTable : public ::testing::TestWithParam<PlanCase> {};

TEST_P(DelistPlanTable, KeepsAndMoves) {
    const PlanCase& c = GetParam();
    std::vector<OwnItem> own = c.own;
    for (OwnItem& item : own)
        item.delistText = item.delistText;
    const DelistPlan plan = MakeDelistPlan(own, Competitors(c.competitors, own), kNow);
    ASSERT_EQ(plan.rows.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
        const PlanRow& row = plan.rows[i];
        const Expect& e = c.rows[i];
        SCOPED_TRACE(row.itemId);
        EXPECT_EQ(row.action, e.action);
        EXPECT_EQ(row.column, e.column);
        EXPECT_EQ(row.hour, e.hour);
        EXPECT_EQ(row.minute, e.minute);
    }
}

constexpr PlanAction K = PlanAction::Keep;
constexpr PlanAction R = PlanAction::Relist;
constexpr PlanAction U = PlanAction::Unknown;

// Tuesday 03:10: never a target cell (night hours are never recommended).
constexpr const char* kNight = "2026-12-15 03:10:00";

std::vector<OwnItem> AtNight(int count) {
    std::vector<OwnItem> items;
    for (int i = 1; i <= count; ++i)
        items.push_back({std::to_string(100000 + i), "", kNight});
    return items;
}

std::vector<Expect> OnePerDayAt22(int days) {
    std::vector<Expect> rows;
    for (int column = 1; column <= days; ++column)
        rows.push_back({R, column, 22, 30});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Plans, DelistPlanTable,
    ::testing::Values(
        PlanCase{"NoOwnItem", {}, {}, {}}, PlanCase{"One", AtNight(1), {}, {{R, 1, 22, 30}}},
        PlanCase{"SevenOnePerDay", AtNight(7), {}, OnePerDayAt22(7)},
        PlanCase{"EightASecondOnSunday",
                 AtNight(8),
                 {},
                 [] {
                     auto rows = OnePerDayAt22(7);
                     rows.push_back({R, 1, 21, 30});
                     return rows;
                 }()},
        PlanCase{"AlreadyInATargetCell",
                 {{"100002", "", "2026-12-13 22:05:09"}, {"100001", "", kNight}},
                 {},
                 {{K, 1, 22, 5}, {R, 2, 22, 30}}},
        // The week repeats: last Sunday's time is this Sunday's.
        PlanCase{"TwoInOneTargetCellTheSmallerIdKeeps",
                 {{"200000", "", "2026-12-13 22:40:00"}, {"30000", "", "2026-12-06 22:05:00"}},
                 {},
                 {{R, 2, 22, 30}, {K, 1, 22, 5}}},
        // Its own big sales would crowd Sunday 22:00 if they counted.
        PlanCase{"OwnItemAmongCompetitorsNotCounted",
                 {{"100001", "", "2026-12-13 22:00:00"}},
                 {Competitor("100001", "2026-12-13 22:00:00", "5000"),
                  Competitor("900001", "2026-12-16 03:00:00", "1")},
                 {{K, 1, 22, 0}}},
        // Items without a usable hour have value 0 and go first, by id: the
        // unknown, the night and the one whose cell is full take the best
        // places before an item with a place is offered a better one.
        PlanCase{"UnknownAndNightItemsArePlacedFirst",
                 {{"100004", "", "2026-12-13 15:10:00"},
                  {"100001", "", "连接错误！"},
                  {"100002", "", ""},
                  {"100003", "", kNight}},
                 {},
                 {{R, 4, 22, 30}, {R, 1, 22, 30}, {R, 2, 22, 30}, {R, 3, 22, 30}}},
        // Sunday 21:00 is the 8th cell of the order, outside the first two;
        // 22:00 would gain 6 %, so it stays, and the unknown item takes the best.
        PlanCase{"ABetterCellOutsideTheFirstNKeeps",
                 {{"100001", "", "2026-12-13 21:05:00"}, {"100002", "", ""}},
                 {},
                 {{K, 1, 21, 5}, {R, 1, 22, 30}}},
        // Tuesday 23:00 against 22:00 of every day gains 9 %: kept.
        PlanCase{"TwentyThreeHoursGainNinePercentKept",
                 {{"100001", "", "2026-12-15 23:40:00"}},
                 {},
                 {{K, 3, 23, 40}}},
        // Competitors make Sunday 22:00 score 1/1.09 and 1/1.11 of an empty
        // 22:00: 9 % is not worth a relist, 11 % is.
        PlanCase{"NinePercentKept",
                 {{"100001", "", "2026-12-13 22:10:00"}},
                 {Competitor("900001", "2026-12-13 22:00:00", "9"),
                  Competitor("900002", "2026-12-16 04:00:00", "5591")},
                 {{K, 1, 22, 10}}},
        PlanCase{"ElevenPercentMoved",
                 {{"100001", "", "2026-12-13 22:10:00"}},
                 {Competitor("900001", "2026-12-13 22:00:00", "11"),
                  Competitor("900002", "2026-12-16 04:00:00", "5589")},
                 {{R, 2, 22, 30}}},
        // The worked example of docs/analysis.md.
        PlanCase{"DocumentedExample",
                 {{"100001", "", kNight},
                  {"100002", "", "连接错误！"},
                  {"100003", "", "2026-12-13 22:05:00"},
                  {"100004", "", "2026-12-14 15:10:00"},
                  {"100005", "", "2026-12-15 23:40:00"}},
                 {},
                 {{R, 2, 22, 30}, {R, 3, 22, 30}, {K, 1, 22, 5}, {R, 4, 22, 30}, {K, 3, 23, 40}}},
        // Equal values: the smaller id (as a number) takes the better place.
        PlanCase{"TiesGoToTheSmallerId",
                 {{"1000", "", ""}, {"999", "", ""}, {"02000", "", kNight}},
                 {},
                 {{R, 2, 22, 30}, {R, 1, 22, 30}, {R, 3, 22, 30}}},
        // Crowded 21:00 every day: it counts against 21:00 to 23:00, and
        // Sunday's best place moves to 15:00 (15:00 and 16:00 tie).
        PlanCase{"CompetitorsMoveTheTarget",
                 AtNight(1),
                 {Competitor("900001", "2026-12-13 21:10:00", "900"),
                  Competitor("900002", "2026-12-14 21:10:00", "900"),
                  Competitor("900003", "2026-12-15 21:10:00", "900"),
                  Competitor("900004", "2026-12-16 21:10:00", "900"),
                  Competitor("900005", "2026-12-17 21:10:00", "900"),
                  Competitor("900006", "2026-12-18 21:10:00", "900"),
                  Competitor("900007", "2026-12-19 21:10:00", "900")},
                 {{R, 1, 15, 30}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(DelistPlan, MoreThanTheEligibleCellsFillTheBestCellsFirst) {
    const std::vector<OwnItem> own = AtNight(127);
    const DelistPlan plan = MakeDelistPlan(own, Competitors({}, own), kNow);
    ASSERT_EQ(plan.eligibleCells, 126);
    EXPECT_EQ(plan.perCell, 2);
    std::map<std::pair<int, int>, std::vector<int>> minutes;
    for (const PlanRow& row : plan.rows) {
        EXPECT_EQ(row.action, PlanAction::Relist);
        minutes[{row.column, row.hour}].push_back(row.minute);
    }
    // Two a cell in the 63 best cells, the last item in the 64th; the two
    // of a cell split its hour.
    EXPECT_EQ(minutes.size(), 64u);
    EXPECT_EQ(minutes[std::make_pair(1, 22)], (std::vector<int>{20, 40}));
    EXPECT_EQ(minutes[std::make_pair(7, 21)], (std::vector<int>{20, 40}));
    EXPECT_EQ(plan.rows[0].column, 1);
    EXPECT_EQ(plan.rows[1].column, 1);
    EXPECT_EQ(plan.rows[1].hour, 22);
}

TEST(DelistPlan, DocumentedExampleTexts) {
    std::vector<OwnItem> own = {{"100001", "", kNight}, {"100005", "", "2026-12-15 23:40:00"}};
    const SlotAnalysis grid = Competitors({}, own);
    EXPECT_EQ(ScoreText(grid.score[0][22]), "1.65");
    EXPECT_EQ(ScoreText(grid.score[0][21]), "1.55");
    EXPECT_EQ(ScoreText(grid.score[0][23]), "1.51");
    EXPECT_EQ(ScoreText(grid.score[0][15]), "1.41");
    const DelistPlan plan = MakeDelistPlan(own, grid, kNow);
    EXPECT_EQ(plan.rows[0].reason.rfind("得分 0.19 → 1.65（夜间时段）", 0), 0u);
    EXPECT_NE(plan.rows[1].reason.find(
                  "；可换的最好时段是星期一 22时，得分1.65，提高不到10%，不值得重新上架"),
              std::string::npos);
    EXPECT_EQ(RelistGainText(), "10%");
}

TEST(DelistPlan, RelistMomentIsTheNextOccurrenceAfterNow) {
    const std::vector<OwnItem> own = AtNight(1);
    const SlotAnalysis competitors = Competitors({}, own);
    EXPECT_EQ(RelistText(MakeDelistPlan(own, competitors, kNow).rows[0]), "2026-12-13 22:30:00");
    // Later that Sunday evening the same suggestion is a week away.
    const DateTime late = MakeDateTime(2026, 12, 13, 23, 0, 0);
    EXPECT_EQ(RelistText(MakeDelistPlan(own, competitors, late).rows[0]), "2026-12-20 22:30:00");
}

TEST(DelistPlan, TextsReasonsAndSummary) {
    std::vector<OwnItem> own = {{"100003", "", "2026-12-13 22:05:00"},
                                {"100001", "", kNight},
                                {"100002", "", "错误时间！"},
                                {"100004", "", "2026-12-14 23:10:00"}};
    const DelistPlan plan = MakeDelistPlan(own, Competitors({}, own), kNow);
    EXPECT_EQ(SuggestedText(plan.rows[0]), "星期日 22:05");
    EXPECT_EQ(PlanActionText(plan.rows[0].action), "保持");
    EXPECT_EQ(RelistText(plan.rows[0]), "");
    const std::string kept = plan.rows[0].reason;
    EXPECT_EQ(
        kept.rfind("已在可选时段，保持：得分1.65，在126个可选时段中排第1：本时段及前两小时", 0), 0u)
        << kept << kept;
    EXPECT_NE(kept.find("；可换的最好时段是星期三 22时，得分1.65，不比现在高"), std::string::npos)
        << kept;
    // The night item, then the unknown one, take the next places of the order.
    EXPECT_EQ(SuggestedText(plan.rows[1]), "星期一 22:30");
    EXPECT_EQ(PlanActionText(plan.rows[1].action), "重新上架");
    EXPECT_EQ(RelistText(plan.rows[1]), "2026-12-14 22:30:00");
    const std::string moved = plan.rows[1].reason;
    // All seven 22:00 cells score alike: each ranks first by score.
    EXPECT_EQ(moved.rfind("得分 0.19 → 1.65（夜间时段）；在126个可选时段中排第1："
                          "本时段及前两小时：买家活跃度排第1",
                          0),
              0u)
        << moved;
    EXPECT_NE(moved.find("没有竞品在这三小时内下架"), std::string::npos) << moved;
    EXPECT_NE(moved.find("与本店其他宝贝错开"), std::string::npos) << moved;
    EXPECT_EQ(kept.find("与本店其他宝贝错开"), std::string::npos);
    EXPECT_EQ(SuggestedText(plan.rows[2]), "星期二 22:30");
    EXPECT_EQ(
        plan.rows[2].reason.rfind("下架时间未知，按计划后得分 1.65；在126个可选时段中排第1", 0), 0u)
        << plan.rows[2].reason;
    // Monday 23:00 would gain 9 % at the best free place: it stays and says so.
    const std::string stays = plan.rows[3].reason;
    EXPECT_NE(stays.find("可换的最好时段是星期三 22时，得分1.65，提高不到10%，不值得重新上架"),
              std::string::npos)
        << stays;
    EXPECT_EQ(plan.rows[3].turnedDown.column, 4);
    EXPECT_EQ(plan.rows[3].turnedDown.hour, 22);
    EXPECT_EQ(PlanSummaryText(plan),
              "保持2件，重新上架1件，另有下架时间未知的1件一并安排；平均得分 1.12 → 1.60"
              "（有下架时间的3件）；本店宝贝覆盖一周的3天、3个小时，按计划后为3天、4个小时；"
              "3件的下架时间不知何时查到。");
}

// Whatever the grid and the items, no item with a place moves for less than
// the guard's gain, and every item gets a place.
TEST(DelistPlan, NoMoveMakesAnItemWorse) {
    std::vector<AnalysisRow> rows;
    std::vector<OwnItem> own;
    unsigned seed = 7;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int i = 0; i < 400; ++i) {
        const DateTime t = AddDays(MakeDateTime(2026, 12, 13, static_cast<int>(next(24)), 0, 0),
                                   static_cast<int>(next(7)));
        rows.push_back(
            Competitor(std::to_string(900000 + i), TimeText(t, 1, 0), std::to_string(next(500))));
    }
    for (int i = 0; i < 160; ++i) {
        const DateTime t = AddDays(
            MakeDateTime(2026, 12, 13, static_cast<int>(next(24)), static_cast<int>(next(60)), 0),
            static_cast<int>(next(7)));
        own.push_back({std::to_string(100000 + next(100000)), "",
                       i % 9 == 0 ? std::string() : TimeText(t, 1, 0)});
    }
    const SlotAnalysis grid = Competitors(rows, own);
    const DelistPlan plan = MakeDelistPlan(own, grid, kNow);
    ASSERT_EQ(plan.perCell, 2);
    int moved = 0;
    for (const PlanRow& row : plan.rows) {
        SCOPED_TRACE(row.itemId + " " + row.currentText);
        ASSERT_NE(row.action, PlanAction::Unknown);
        EXPECT_EQ(row.scoreAfter, grid.score[row.column - 1][row.hour]);
        const int hourBefore = WeekSlotOf(TextToDateTime(row.currentText)).hour;
        const bool hadPlace = row.timeKnown && !row.shared &&
                              HourEligible(grid.profile, hourBefore) &&
                              row.action == PlanAction::Relist;
        if (hadPlace) {
            EXPECT_GE(row.scoreAfter, kRelistGain * row.scoreBefore);
            ++moved;
        }
    }
    EXPECT_GT(moved, 0);
}

TEST(DelistPlan, SummaryCountsCoverageBeforeAndAfter) {
    const std::vector<OwnItem> own = AtNight(7);
    const DelistPlan plan = MakeDelistPlan(own, Competitors({}, own), kNow);
    EXPECT_EQ(plan.summary.relist, 7);
    EXPECT_EQ(plan.summary.daysBefore, 1);
    EXPECT_EQ(plan.summary.hoursBefore, 1);
    EXPECT_EQ(plan.summary.daysAfter, 7);
    EXPECT_EQ(plan.summary.hoursAfter, 7);
}

TEST(DelistPlan, OwnItemsAmongTheRowsAreCountedApart) {
    const std::vector<OwnItem> own = {{"100001", "", ""}};
    const SlotAnalysis a = Competitors({Competitor("100001", "2026-12-13 21:00:00", "5000"),
                                        Competitor("100001", "2026-12-14 21:00:00", "50"),
                                        Competitor("900001", "2026-12-13 21:00:00", "7")},
                                       own);
    EXPECT_EQ(a.ownItemsAmongRows, 1);
    EXPECT_EQ(a.countedItems, 1);
    EXPECT_EQ(a.totalSum, 7);
    EXPECT_EQ(a.cells[0][21].count, 1);
    EXPECT_FALSE(a.cells[1][21].counted);
}

TEST(DelistPlan, OwnItemCellsPlaceByWeekdayAndHour) {
    const std::vector<OwnItem> own = {{"1", "", "2026-12-13 21:05:00"},
                                      {"2", "", "2026-12-06 21:59:00"},
                                      {"3", "", "2026-12-15 03:00:00"},
                                      {"4", "", ""}};
    const auto cells = OwnItemCells(own, DatePart(kNow));
    EXPECT_EQ(cells[0][21], (std::vector<int>{0, 1}));
    EXPECT_EQ(cells[2][3], (std::vector<int>{2}));
}

// Plans made again with the last plan's targets. With no competitors the
// seven 22:00 cells score 1.65, 23:00 1.51 (22:00 gains 9 %), 15:00 1.41
// (22:00 gains 17 %); column 1 is Sunday.
struct TargetCase {
    const char* name;
    std::vector<OwnItem> own;
    PlanTargets last;
    std::vector<Expect> rows;  // in the order of `own`
};

class DelistPlanTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(DelistPlanTargets, KeepTheLastPlansChoice) {
    const TargetCase& c = GetParam();
    const DelistPlan plan = MakeDelistPlan(c.own, Competitors({}, c.own), kNow, c.last);
    ASSERT_EQ(plan.rows.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
        const PlanRow& row = plan.rows[i];
        const Expect& e = c.rows[i];
        SCOPED_TRACE(row.itemId);
        EXPECT_EQ(row.action, e.action);
        EXPECT_EQ(row.column, e.column);
        EXPECT_EQ(row.hour, e.hour);
        EXPECT_EQ(row.minute, e.minute);
    }
}

constexpr int kSunday = 1;
constexpr int kMonday = 2;
constexpr int kTuesday = 3;
constexpr int kWednesday = 4;

INSTANTIATE_TEST_SUITE_P(
    Plans, DelistPlanTargets,
    ::testing::Values(
        // Without targets the smaller id keeps the cell both sit in.
        TargetCase{"NoTargetsTheSmallerIdKeeps",
                   {{"200000", "", "2026-12-14 22:30:00"}, {"100000", "", "2026-12-14 22:10:00"}},
                   {},
                   {{R, 1, 22, 30}, {K, 2, 22, 10}}},
        // The item relisted as advised keeps the cell it was sent to.
        TargetCase{"AnItemAtItsLastTargetStays",
                   {{"200000", "", "2026-12-14 22:30:00"}, {"100000", "", "2026-12-14 22:10:00"}},
                   {{"200000", {kMonday, 22, 30}}},
                   {{K, 2, 22, 30}, {R, 1, 22, 30}}},
        // Equal scores: the last plan's cell and minute, not the first of
        // the order.
        TargetCase{"EqualScoresGoToTheLastTarget",
                   {{"100001", "", kNight}},
                   {{"100001", {kWednesday, 22, 30}}},
                   {{R, 4, 22, 30}}},
        // 22:00 gains 9 % over the last target: not worth changing it.
        TargetCase{"ATargetWithinTheGuardStands",
                   {{"100001", "", kNight}},
                   {{"100001", {kTuesday, 23, 45}}},
                   {{R, 3, 23, 45}}},
        // 17 % is worth it.
        TargetCase{"ATargetBeatenByTheGuardChanges",
                   {{"100001", "", kNight}},
                   {{"100001", {kTuesday, 15, 30}}},
                   {{R, 1, 22, 30}}},
        // Monday 21:05 would gain only 6 % at 22:00 and stays by itself, but
        // the last plan sent it to Wednesday 22:00 and the seller has not
        // relisted it yet: the move stands.
        TargetCase{"AMoveNotMadeYetStands",
                   {{"100001", "", "2026-12-14 21:05:00"}},
                   {{"100001", {kWednesday, 22, 30}}},
                   {{R, 4, 22, 30}}},
        // Unless the target now scores below where the item is.
        TargetCase{"AMoveToAWorseCellLapses",
                   {{"100001", "", "2026-12-14 22:05:00"}},
                   {{"100001", {kSunday, 15, 30}}},
                   {{K, 2, 22, 5}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A grid of 400 competitors and 60 own items, a third without a usable time.
struct RandomMarket {
    std::vector<AnalysisRow> rows;
    std::vector<OwnItem> own;
};

RandomMarket DrawMarket(unsigned seed) {
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    RandomMarket m;
    for (int i = 0; i < 400; ++i) {
        const DateTime t = AddDays(MakeDateTime(2026, 12, 13, static_cast<int>(next(24)), 0, 0),
                                   static_cast<int>(next(7)));
        m.rows.push_back(
            Competitor(std::to_string(900000 + i), TimeText(t, 1, 0), std::to_string(next(500))));
    }
    for (int i = 0; i < 60; ++i) {
        const DateTime t = AddDays(
            MakeDateTime(2026, 12, 13, static_cast<int>(next(24)), static_cast<int>(next(60)), 0),
            static_cast<int>(next(7)));
        m.own.push_back(
            {std::to_string(100000 + i), "", i % 3 == 0 ? std::string() : TimeText(t, 1, 0)});
    }
    return m;
}

std::vector<std::string> Advice(const DelistPlan& plan) {
    std::vector<std::string> advice;
    for (const PlanRow& row : plan.rows)
        advice.push_back(PlanActionText(row.action) + " " + SuggestedText(row));
    return advice;
}

TEST(DelistPlan, TheSameMarketTwiceGivesTheSameMoves) {
    for (unsigned seed : {7u, 11u, 2026u}) {
        SCOPED_TRACE(seed);
        const RandomMarket m = DrawMarket(seed);
        const SlotAnalysis grid = Competitors(m.rows, m.own);
        const DelistPlan first = MakeDelistPlan(m.own, grid, kNow);
        ASSERT_GT(first.summary.relist + first.summary.placed, 10);
        const DelistPlan again = MakeDelistPlan(m.own, grid, kNow, PlanTargetsOf(first));
        EXPECT_EQ(Advice(again), Advice(first));
        // The seller relisted as advised: every item sits at its target and stays.
        std::vector<OwnItem> relisted = m.own;
        for (size_t i = 0; i < relisted.size(); ++i) {
            const PlanRow& row = first.rows[i];
            DateTime t = AddDays(DatePart(kNow), row.column - 1);
            t.hour = row.hour;
            t.minute = row.minute;
            relisted[i].delistText = TimeText(t, 1, 0);
        }
        const DelistPlan after = MakeDelistPlan(relisted, grid, kNow, PlanTargetsOf(first));
        EXPECT_EQ(after.summary.kept, static_cast<int>(relisted.size()));
        for (const PlanRow& row : after.rows)
            EXPECT_TRUE(row.lastTarget) << row.itemId;
    }
}

// The items' stored relist moments are the targets of the last plan's moves.
TEST(DelistPlan, TargetsOfStoredRelistMoments) {
    std::vector<OwnItem> own = AtNight(2);
    own[0].plannedRelist = MakeDateTime(2026, 12, 16, 22, 30, 0);
    const PlanTargets targets = PlanTargetsOf(own);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets.at(own[0].itemId), (PlanTarget{kWednesday, 22, 30}));
    const DelistPlan plan = MakeDelistPlan(own, Competitors({}, own), kNow, targets);
    EXPECT_EQ(plan.rows[0].column, 4);
    EXPECT_NE(plan.rows[0].reason.find("与上次计划相同"), std::string::npos);
    EXPECT_EQ(plan.rows[0].reason.find("与本店其他宝贝错开"), std::string::npos);
    EXPECT_EQ(plan.rows[1].column, 1);
}

}  // namespace
}  // namespace dp::tests

namespace dp::tests {
namespace {

// The last plan's targets, kept as text between runs, read back as they
// were; what the store may hold besides (bad ids, numbers out of range,
// stray text) is left out.
TEST(PlanTargetsText, ReadsBackWhatItWroteAndLeavesOutTheRest) {
    const PlanTargets targets = {{"600000000001", {5, 22, 30}}, {"12345678", {1, 0, 0}}};
    EXPECT_EQ(PlanTargetsFromText(PlanTargetsText(targets)), targets);
    const PlanTargets read = PlanTargetsFromText(
        "600000000001 5 22 30;1234567 1 1 1;600000000002 8 1 1;600000000003 1 24 0;"
        "600000000004 1 1 60;600000000005 1 1 1 x;6000000000\r\n06 1 1 1;;garbage;"
        "600000000007 7 23 59");
    EXPECT_EQ(read, (PlanTargets{{"600000000001", {5, 22, 30}}, {"600000000007", {7, 23, 59}}}));
}

}  // namespace
}  // namespace dp::tests
