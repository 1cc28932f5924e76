// The analysis behind the grid: counts and items per cell, the once-only
// count, the scores and picks on small grids with known answers, the reasons
// and the concentration line.
#include "analysis/SlotAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>

#include "analysis/SlotGrid.h"
#include "model/ItemTable.h"
#include "model/LookupFailure.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

using Cell = std::pair<int, int>;  // column 1..7, hour 0..23

// Tuesday 29 July 2014.
const DateTime kToday = MakeDateTime(2014, 7, 29);

AnalysisRow Row(const std::string& id, const std::string& delist, const std::string& count,
                uint64_t press = 1, RowId rowId = 0) {
    ItemRow cells;
    cells[kColCount] = count;
    cells[kColDelist] = delist;
    cells[kColItemId] = id;
    return AnalysisRowOf(cells, press, rowId);
}

std::vector<Cell> Places(const std::vector<Recommendation>& picks) {
    std::vector<Cell> out;
    for (const Recommendation& p : picks)
        out.emplace_back(p.column, p.hour);
    return out;
}

SlotWeek<double> Uniform(double value) {
    SlotWeek<double> sums{};
    for (auto& day : sums)
        day.fill(value);
    return sums;
}

ActivityProfile Flat() {
    ActivityProfile p;
    p.fill(1.0 / 24);
    return p;
}

// A peak at one hour; the rest share what is left evenly.
ActivityProfile PeakAt(int hour, double peak) {
    ActivityProfile p;
    p.fill((1.0 - peak) / 23);
    p[hour] = peak;
    return p;
}

std::vector<Cell> DaysAt(int hour, int lastColumn) {
    std::vector<Cell> out;
    for (int j = 1; j <= lastColumn; ++j)
        out.emplace_back(j, hour);
    return out;
}

std::vector<Cell> Join(std::vector<Cell> a, const std::vector<Cell>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct PickCase {
    const char* name;
    SlotWeek<double> sums;
    ActivityProfile profile;
    int k;
    std::vector<Cell> expected;
};

std::vector<PickCase> PickCases() {
    std::vector<PickCase> cases;
    {
        // Hour 21 is the busiest buying hour; on day 1 it is crowded, on day 2 empty.
        SlotWeek<double> sums = Uniform(10);
        sums[1][21] = 0;
        cases.push_back(
            {"EmptyPeakBeatsCrowdedPeak", sums, DefaultActivityProfile(), 1, {{2, 21}}});
    }
    {
        // Only day 1 hour 20 sells; its neighbour 21 shares the crowd, so the
        // pick moves to the same hour of day 2.
        SlotWeek<double> sums{};
        sums[0][20] = 500;
        cases.push_back({"SmoothingMovesAwayFromACrowdedNeighbour",
                         sums,
                         DefaultActivityProfile(),
                         1,
                         {{2, 21}}});
    }
    {
        // Day 7 hour 23 is next to day 1 hour 0 in the weekly cycle.
        SlotWeek<double> sums{};
        sums[6][23] = 500;
        cases.push_back({"WrapFromTheLastHourToTheFirst", sums, PeakAt(0, 0.3), 1, {{2, 0}}});
    }
    {
        // And back: day 1 hour 0 crowds day 7 hour 23.
        SlotWeek<double> sums{};
        sums[0][0] = 500;
        cases.push_back({"WrapFromTheFirstHourToTheLast", sums, PeakAt(23, 0.3), 7,
                         Join(DaysAt(23, 6), {{7, 0}})});
    }
    {
        // Day 1's hours 20-22 are empty and beat every other day, yet the
        // picks go one per day before any day gets a second.
        SlotWeek<double> sums = Uniform(100);
        sums[0][20] = sums[0][21] = sums[0][22] = 0;
        cases.push_back({"OnePerDayWithThree", sums, DefaultActivityProfile(), 3, DaysAt(21, 3)});
        cases.push_back({"OnePerDayWithTen", sums, DefaultActivityProfile(), 10,
                         Join(DaysAt(21, 7), {{1, 22}, {2, 22}, {3, 22}})});
    }
    {
        // Hours 1-11 sit just below half the hourly mean and are empty; they
        // would beat the crowded afternoon, but are never recommended.
        ActivityProfile p{};
        p[0] = 0.5;
        for (int h = 1; h <= 11; ++h)
            p[h] = 0.0208;
        for (int h = 12; h < 24; ++h)
            p[h] = (0.5 - 11 * 0.0208) / 12;
        SlotWeek<double> sums{};
        for (auto& day : sums) {
            day[0] = 100;
            for (int h = 12; h < 24; ++h)
                day[h] = 100;
        }
        cases.push_back({"NightHoursAreExcluded", sums, p, 14, Join(DaysAt(0, 7), DaysAt(12, 7))});
    }
    {
        // Equal scores: the smaller column, then the smaller hour.
        cases.push_back({"TiesGoToTheSmallerColumnThenHour", SlotWeek<double>{}, Flat(), 8,
                         Join(DaysAt(0, 7), {{1, 1}})});
    }
    return cases;
}

TEST(PickSlots, SmallGridsWithKnownAnswers) {
    for (const PickCase& c : PickCases()) {
        SCOPED_TRACE(c.name);
        SlotWeek<double> competition{};
        SlotWeek<double> score{};
        ScoreSlots(c.sums, c.profile, competition, score);
        EXPECT_EQ(Places(PickSlots(score, c.profile, c.k)), c.expected);
    }
}

TEST(ScoreSlots, FollowsTheFormula) {
    SlotWeek<double> sums{};
    sums[0][0] = 3;
    sums[6][23] = 1;
    SlotWeek<double> c{};
    SlotWeek<double> score{};
    ScoreSlots(sums, DefaultActivityProfile(), c, score);
    EXPECT_DOUBLE_EQ(c[0][0], 0.5 * 0.75 + 0.25 * 0.25);
    EXPECT_DOUBLE_EQ(c[6][23], 0.5 * 0.25 + 0.25 * 0.75);
    EXPECT_DOUBLE_EQ(c[0][1], 0.25 * 0.75);
    EXPECT_DOUBLE_EQ(c[3][12], 0.0);
    EXPECT_DOUBLE_EQ(score[0][0], (0.026 / 7) / (c[0][0] + 1.0 / 168));
    EXPECT_DOUBLE_EQ(score[3][12], (0.055 / 7) * 168);
    // Nothing sold anywhere: every share is 0.
    ScoreSlots(SlotWeek<double>{}, DefaultActivityProfile(), c, score);
    EXPECT_DOUBLE_EQ(score[2][21], (0.073 / 7) * 168);
}

TEST(ActivityProfile, DefaultSumsToOneAndNamesItsNightHours) {
    const ActivityProfile& p = DefaultActivityProfile();
    EXPECT_NEAR(std::accumulate(p.begin(), p.end(), 0.0), 1.0, 1e-9);
    std::vector<int> excluded;
    for (int h = 0; h < 24; ++h)
        if (!HourEligible(p, h))
            excluded.push_back(h);
    EXPECT_EQ(excluded, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ActivityRank(p, 21), 1);
    EXPECT_EQ(ActivityRank(p, 4), 24);

    std::array<double, 24> figures{};
    figures.fill(2);
    ActivityProfile out{};
    ASSERT_TRUE(NormaliseProfile(figures, out));
    EXPECT_DOUBLE_EQ(out[5], 1.0 / 24);
    figures[3] = -1;
    EXPECT_FALSE(NormaliseProfile(figures, out));
    EXPECT_FALSE(NormaliseProfile(std::array<double, 24>{}, out));
}

TEST(AnalyseSlots, CellsHoldSumCountAndExactlyTheirItems) {
    const std::vector<AnalysisRow> rows = {
        Row("1", "2014-07-29 14:30:00", "25"),  // column 1 hour 14
        Row("2", "2014/8/5 14:05:00", "3"),     // a week ahead: column 1 hour 14
        Row("3", "2014-7-31 9:15:00", "10"),    // column 3 hour 9
        Row("4", "2014-7-31 9:45:00", ""),      // same cell, no payments
        Row("5", "2014-8-1 11:00:00", ""),      // alone: counted, sum 0
        Row("6", ConnectionErrorText(), "100"), Row("7", "2014-7-28 23:00:00", "100"),  // yesterday
        Row("8", "2014-8-6 10:00:00", "100"),  // eight days ahead
    };
    const SlotAnalysis a = AnalyseSlots(rows, MakeDateTime(2014, 7, 29, 15, 0));
    EXPECT_EQ(a.countedItems, 5);
    EXPECT_EQ(a.totalSum, 38);
    EXPECT_EQ(a.maxSum, 28);
    const SlotCell& c14 = a.cells[0][14];
    EXPECT_EQ(c14.rows, (std::vector<int>{0, 1}));
    EXPECT_EQ(c14.count, 2);
    EXPECT_EQ(SumText(c14), "28");
    EXPECT_EQ(a.cells[2][9].rows, (std::vector<int>{2, 3}));
    EXPECT_EQ(SumText(a.cells[2][9]), "10");
    EXPECT_EQ(SumText(a.cells[3][11]), "0");
    EXPECT_EQ(a.cells[3][11].count, 1);
    EXPECT_EQ(SumText(a.cells[4][11]), "");
    EXPECT_EQ(a.cells[4][11].count, 0);
    int listed = 0;
    for (const auto& day : a.cells)
        for (const SlotCell& cell : day)
            listed += static_cast<int>(cell.rows.size());
    EXPECT_EQ(listed, 5);
}

TEST(AnalyseSlots, PlainCountGivesTheGridsTexts) {
    const std::vector<std::pair<std::string, std::string>> input = {
        {"2014-07-29 14:30:00", "25"}, {"2014/8/5 14:05:00", "3"},
        {"2014-7-30 00:00:00", "10"},  {"2014-8-4 23:59:59", "7"},
        {"2014-8-2 12:00:00", "12.9"}, {"2014-8-1 11:00:00", ""},
        {"2014-8-2 12:10:00", "4"},    {"", "1"},
    };
    ItemTable table;
    std::vector<AnalysisRow> rows;
    const std::vector<RowId> ids = table.AppendEmptyRows(static_cast<int>(input.size()));
    for (size_t i = 0; i < input.size(); ++i) {
        table.SetCellById(ids[i], kColDelist, input[i].first);
        table.SetCellById(ids[i], kColCount, input[i].second);
        // The same id everywhere: the plain count ignores it.
        rows.push_back(Row("42", input[i].first, input[i].second));
    }
    SlotGridCells cells = SlotGridPreset();
    BuildSlotGrid(table, kToday, cells);
    AnalysisOptions plain;
    plain.countOnce = false;
    const SlotAnalysis a = AnalyseSlots(rows, kToday, plain);
    for (int j = 1; j <= 7; ++j) {
        EXPECT_EQ(cells[0][j], ColumnWeekday(a, j) + "/" + ColumnMonthDay(a, j));
        for (int h = 0; h < 24; ++h)
            EXPECT_EQ(SumText(a.cells[j - 1][h]), cells[h + 1][j]) << j << "," << h;
    }
}

TEST(AnalyseSlots, OnceOnlyCountsTheLatestPressWithADelistingTime) {
    const std::vector<AnalysisRow> rows = {
        Row("A", "2014-07-29 10:00:00", "5", 1),  // superseded by press 2
        Row("A", "2014-07-30 11:00:00", "6", 2),
        Row("B", "2014-07-31 12:00:00", "7", 1),  // press 2 found no time: this one counts
        Row("B", ConnectionErrorText(), "7", 2),
        Row("C", "2014-08-01 13:00:00", "8", 3),  // latest press counts, whatever the order
        Row("C", "2014-08-01 14:00:00", "8", 2),
        Row("", "2014-08-02 15:00:00", "1", 1),  // no id: each such row counts
        Row("", "2014-08-02 15:00:00", "1", 1),
    };
    const SlotAnalysis once = AnalyseSlots(rows, kToday);
    EXPECT_EQ(once.countedItems, 5);
    EXPECT_EQ(once.cells[0][10].count, 0);
    EXPECT_EQ(once.cells[1][11].rows, (std::vector<int>{1}));
    EXPECT_EQ(once.cells[2][12].rows, (std::vector<int>{2}));
    EXPECT_EQ(once.cells[3][13].rows, (std::vector<int>{4}));
    EXPECT_EQ(once.cells[3][14].count, 0);
    EXPECT_EQ(SumText(once.cells[4][15]), "2");

    AnalysisOptions plain;
    plain.countOnce = false;
    const SlotAnalysis all = AnalyseSlots(rows, kToday, plain);
    EXPECT_EQ(all.countedItems, 7);
    EXPECT_EQ(SumText(all.cells[0][10]), "5");
    EXPECT_EQ(SumText(all.cells[3][14]), "8");
}

TEST(AnalyseSlots, OnceOnlyOverManyRowsKeepsOneRowPerItem) {
    // Ids from a small pool over several presses, some rows without a time:
    // each id that has a timed row counts exactly its first row of its latest
    // timed press, checked against a plain map.
    std::vector<AnalysisRow> rows;
    for (int i = 0; i < 3000; ++i) {
        const std::string delist = i % 7 == 0 ? ConnectionErrorText()
                                              : "2014-07-3" + std::to_string(i % 2) + " " +
                                                    std::to_string(i % 24) + ":00:00";
        rows.push_back(
            Row(std::to_string(i * 37 % 401), delist, "1", static_cast<uint64_t>(i * 13 % 5 + 1)));
    }
    std::map<std::string, size_t> expected;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].delisting == EarliestDateTime())
            continue;
        auto [it, inserted] = expected.try_emplace(rows[i].itemId, i);
        if (!inserted && rows[i].press > rows[it->second].press)
            it->second = i;
    }
    std::vector<int> counted;
    const SlotAnalysis a = AnalyseSlots(rows, kToday);
    for (const auto& day : a.cells)
        for (const SlotCell& cell : day)
            counted.insert(counted.end(), cell.rows.begin(), cell.rows.end());
    std::sort(counted.begin(), counted.end());
    std::vector<int> want;
    for (const auto& [id, row] : expected)
        want.push_back(static_cast<int>(row));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want.size(), 401u);
    EXPECT_EQ(counted, want);
}

TEST(AnalyseSlots, TheTablesPressSerialDecidesWhichRowCounts) {
    // Press 2 found the item again with a new delisting time; the table was
    // then sorted so that press 2's row stands first.
    ItemTable table;
    RowOrigin first;
    first.press = 1;
    RowOrigin second;
    second.press = 2;
    const RowId older = table.AppendEmptyRows(1, first)[0];
    const RowId newer = table.AppendEmptyRows(1, second)[0];
    for (const auto& [id, delist] :
         {std::pair{older, "2014-07-29 10:00:00"}, std::pair{newer, "2014-07-30 11:00:00"}}) {
        table.SetCellById(id, kColItemId, "555");
        table.SetCellById(id, kColCount, "9");
        table.SetCellById(id, kColDelist, delist);
    }
    ASSERT_TRUE(table.Reorder({1, 0}));
    const std::vector<AnalysisRow> rows = AnalysisRowsOf(table);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].press, 2u);
    EXPECT_EQ(rows[1].press, 1u);
    EXPECT_EQ(rows[0].id, newer);
    EXPECT_EQ(rows[1].id, older);
    const SlotAnalysis a = AnalyseSlots(rows, kToday);
    EXPECT_EQ(a.countedItems, 1);
    EXPECT_EQ(a.cells[1][11].rows, (std::vector<int>{0}));
    EXPECT_EQ(a.cells[0][10].count, 0);
}

TEST(AnalyseSlots, NoCountedItemMeansNoRecommendation) {
    const std::vector<AnalysisRow> rows = {Row("1", TimeErrorText(), "5"), Row("2", "", "9")};
    const SlotAnalysis a = AnalyseSlots(rows, kToday);
    EXPECT_EQ(a.countedItems, 0);
    EXPECT_TRUE(a.picks.empty());
    EXPECT_TRUE(AnalyseSlots({}, kToday).picks.empty());
    EXPECT_FALSE(NothingToRecommendText().empty());
}

TEST(AnalyseSlots, PicksFollowTheRequestedCount) {
    const std::vector<AnalysisRow> rows = {Row("1", "2014-07-29 21:10:00", "50")};
    for (int k : {1, 3, 7, 20}) {
        AnalysisOptions options;
        options.picks = k;
        EXPECT_EQ(static_cast<int>(AnalyseSlots(rows, kToday, options).picks.size()), k);
    }
}

TEST(RecommendationText, NamesTheDayHourAndReasons) {
    const std::vector<AnalysisRow> rows = {
        Row("1", "2014-07-30 21:10:00", "50"),
        Row("2", "2014-07-30 21:40:00", "70"),
        Row("3", "2014-07-31 08:00:00", "900"),
    };
    const SlotAnalysis a = AnalyseSlots(rows, kToday);
    const std::string line = RecommendationText(a, {2, 21, 0});
    EXPECT_EQ(line.rfind(Gbk("星期三 07-30 21时："), 0), 0u) << GbkToUtf8(line);
    EXPECT_NE(line.find(Gbk("买家活跃度排第1")), std::string::npos) << GbkToUtf8(line);
    EXPECT_NE(line.find(Gbk("竞品2件")), std::string::npos) << GbkToUtf8(line);
    EXPECT_NE(line.find(Gbk("合计120")), std::string::npos) << GbkToUtf8(line);
    // 166 empty cells come first, so this is the 167th least crowded.
    EXPECT_EQ(CrowdRank(a, 2, 21), 167);
    EXPECT_NE(line.find(Gbk("从少到多排第167")), std::string::npos) << GbkToUtf8(line);
}

TEST(ConcentrationText, ThreeBands) {
    struct Case {
        const char* name;
        std::vector<AnalysisRow> rows;
        double share;
        const char* contains;
    };
    // 96 cells with 1 each: the busiest 24 hold a quarter.
    std::vector<AnalysisRow> even;
    for (int j = 0; j < 4; ++j)
        for (int h = 0; h < 24; ++h)
            even.push_back(Row(std::to_string(j * 100 + h),
                               "2014-" + std::to_string(j == 3 ? 8 : 7) + "-" +
                                   std::to_string(j == 3 ? 1 : 29 + j) + " " + std::to_string(h) +
                                   ":00:00",
                               "1"));
    std::vector<AnalysisRow> moderate = even;
    moderate[0].payments = 20;  // 43 of 115 in the busiest 24
    const std::vector<AnalysisRow> concentrated = {
        Row("1", "2014-07-31 21:00:00", "500"),  // Thursday
        Row("2", "2014-08-02 21:00:00", "300"),  // Saturday
        Row("3", "2014-07-29 21:00:00", "100"),  // Tuesday
        Row("4", "2014-08-01 21:00:00", "50"),   // Friday
    };
    const Case cases[] = {
        {"Even", even, 0.25, "竞争分布均匀，下架时间对这个关键词影响不大"},
        {"Moderate", moderate, 43.0 / 115, "中度集中"},
        {"Concentrated", concentrated, 1.0,
         "最拥挤的三天：星期四(07-31)、星期六(08-02)、星期二(07-29)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SlotAnalysis a = AnalyseSlots(c.rows, kToday);
        EXPECT_NEAR(ConcentrationShare(a), c.share, 1e-12);
        const std::string text = ConcentrationText(a);
        EXPECT_NE(text.find(Gbk(c.contains)), std::string::npos) << GbkToUtf8(text);
    }
}

TEST(CellToolTip, CountSumAndTheThreeBestSellersWithTheirMinute) {
    // Titles stay in the table; the tooltip reads them by row identity.
    const std::map<RowId, std::string> titles = {
        {11, "small"}, {12, "best"}, {13, "second"}, {14, "third"}};
    const std::vector<AnalysisRow> rows = {
        Row("1", "2014-07-29 14:05:00", "5", 1, 11),
        Row("2", "2014-07-29 14:31:00", "90", 1, 12),
        Row("3", "2014-07-29 14:59:59", "40", 1, 13),
        Row("4", "2014-07-29 14:00:00", "10", 1, 14),
    };
    const SlotAnalysis a = AnalyseSlots(rows, kToday);
    EXPECT_EQ(BestSellers(a.cells[0][14], rows, 3), (std::vector<int>{1, 2, 3}));
    const std::string tip =
        GbkToUtf8(CellToolTip(a, rows, 1, 14, [&](RowId id) { return titles.at(id); }));
    EXPECT_NE(tip.find("件数：4"), std::string::npos) << tip;
    EXPECT_NE(tip.find("付款数/收货数：145"), std::string::npos) << tip;
    EXPECT_NE(tip.find("1. best  90人，下架 2014-07-29 14:31"), std::string::npos) << tip;
    EXPECT_NE(tip.find("3. third  10人，下架 2014-07-29 14:00"), std::string::npos) << tip;
    EXPECT_EQ(tip.find("small"), std::string::npos) << tip;
}

}  // namespace
}  // namespace dp::tests
