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
#include "table/ItemTable.h"
#include "table/LookupFailure.h"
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

std::vector<Cell> OnColumns(int hour, int firstColumn, int lastColumn) {
    std::vector<Cell> out;
    for (int j = firstColumn; j <= lastColumn; ++j)
        out.emplace_back(j, hour);
    return out;
}

std::vector<PickCase> PickCases() {
    std::vector<PickCase> cases;
    // Default profile: the window of 22:00 (hours 20, 21, 22) holds the most
    // buyers, then 21:00, then 23:00.
    cases.push_back({"EmptyGridPicks22OnEveryDayFirst", SlotWeek<double>{},
                     DefaultActivityProfile(), 8, Join(DaysAt(22, 7), {{1, 21}})});
    {
        // 21:00 of column 1 counts against column 1's 21, 22 and 23; its
        // pick goes to 15:00 (15 and 16 have equal windows: the smaller hour).
        SlotWeek<double> sums{};
        sums[0][21] = 500;
        cases.push_back({"CrowdedHourPushesAwayItsOwnAndTheTwoAfter", sums,
                         DefaultActivityProfile(), 7, Join(OnColumns(22, 2, 7), {{1, 15}})});
    }
    {
        // Only the hours before count: a crowded 01:00 leaves column 1's
        // 00:00 alone.
        SlotWeek<double> sums{};
        sums[0][1] = 500;
        cases.push_back({"OnlyTheHoursBeforeCount", sums, Flat(), 1, {{1, 0}}});
    }
    {
        // Column 7 hour 23 comes right before column 1 hour 0: column 1's
        // hours 0 and 1 look back into it, hour 2 no more.
        SlotWeek<double> sums{};
        sums[6][23] = 500;
        cases.push_back({"WrapFromColumn7Hour23ToColumn1Hours0And1", sums, Flat(), 7,
                         Join({{1, 2}}, OnColumns(0, 2, 7))});
    }
    {
        // The evening is crowded every day: 15:00 and 16:00 have equal
        // windows of the default profile and tie; the smaller hour wins.
        SlotWeek<double> sums{};
        for (auto& day : sums)
            for (int h = 17; h < 24; ++h)
                day[h] = 100;
        cases.push_back(
            {"EqualWindowsTakeTheSmallerHour", sums, DefaultActivityProfile(), 7, DaysAt(15, 7)});
    }
    {
        // 07:00's window holds the most buyers, but 07:00 itself is below
        // half the hourly mean: the delisting hour decides, so 06:00 wins.
        ActivityProfile p{};
        p.fill(0.024);
        p[4] = 0;
        p[5] = p[6] = 0.25;
        p[7] = 0.02;
        cases.push_back(
            {"NightExclusionJudgesTheDelistingHour", SlotWeek<double>{}, p, 7, DaysAt(6, 7)});
    }
    {
        // A dip in a uniform grid: the window that holds it wins.
        SlotWeek<double> sums = Uniform(10);
        sums[1][21] = 0;
        cases.push_back(
            {"EmptyPeakBeatsCrowdedPeak", sums, DefaultActivityProfile(), 1, {{2, 22}}});
    }
    {
        // Column 1's hours 20-22 are empty and beat every other day, yet the
        // picks go one per day before any day gets a second.
        SlotWeek<double> sums = Uniform(100);
        sums[0][20] = sums[0][21] = sums[0][22] = 0;
        cases.push_back({"OnePerDayWithThree", sums, DefaultActivityProfile(), 3, DaysAt(22, 3)});
        cases.push_back({"OnePerDayWithTen", sums, DefaultActivityProfile(), 10,
                         Join(DaysAt(22, 7), {{1, 21}, {2, 21}, {3, 21}})});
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

TEST(PickSlots, ScoresThatDifferInTheLastBitsTie) {
    // Hours 8-10 and 14-16 hold the same buyers in opposite order; their
    // windows' sums differ in the last bit, 16:00's being the larger.
    ActivityProfile p{};
    p[8] = p[16] = 0.15;
    p[9] = p[15] = 0.2;
    p[10] = p[14] = 0.1;
    SlotWeek<double> competition{};
    SlotWeek<double> score{};
    ScoreSlots(SlotWeek<double>{}, p, competition, score);
    ASSERT_GT(score[0][16], score[0][10]);
    EXPECT_EQ(Places(PickSlots(score, p, 2)), (std::vector<Cell>{{1, 10}, {2, 10}}));
    EXPECT_EQ(ActivityRank(p, 10), 1);
    EXPECT_EQ(ActivityRank(p, 16), 1);
}

TEST(ScoreSlots, FollowsTheFormula) {
    SlotWeek<double> sums{};
    sums[0][0] = 3;
    sums[6][23] = 1;
    SlotWeek<double> c{};
    SlotWeek<double> score{};
    const ActivityProfile& p = DefaultActivityProfile();
    ScoreSlots(sums, p, c, score);
    // The window is the hour and the two before it, across the week's end.
    EXPECT_DOUBLE_EQ(c[0][0], 1.0);
    EXPECT_DOUBLE_EQ(c[0][1], 1.0);
    EXPECT_DOUBLE_EQ(c[0][2], 0.75);
    EXPECT_DOUBLE_EQ(c[0][3], 0.0);
    EXPECT_DOUBLE_EQ(c[6][22], 0.0);
    EXPECT_DOUBLE_EQ(c[6][23], 0.25);
    EXPECT_DOUBLE_EQ(score[0][0], ((0.067 + 0.049 + 0.026) / 7) / (1.0 + 3.0 / 168));
    EXPECT_DOUBLE_EQ(score[3][12], ((0.061 + 0.059 + 0.055) / 7) * 56);
    // Nothing sold anywhere: every share is 0.
    ScoreSlots(SlotWeek<double>{}, p, c, score);
    EXPECT_DOUBLE_EQ(score[2][22], ((0.066 + 0.073 + 0.067) / 7) * 56);
}

TEST(ActivityProfile, DefaultSumsToOneAndNamesItsNightHours) {
    const ActivityProfile& p = DefaultActivityProfile();
    EXPECT_NEAR(std::accumulate(p.begin(), p.end(), 0.0), 1.0, 1e-9);
    std::vector<int> excluded;
    for (int h = 0; h < 24; ++h)
        if (!HourEligible(p, h))
            excluded.push_back(h);
    EXPECT_EQ(excluded, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Ranks of the three-hour windows: 20-22 first, 3-5 last; 13-15 and
    // 14-16 hold the same buyers and share a rank.
    EXPECT_EQ(ActivityRank(p, 22), 1);
    EXPECT_EQ(ActivityRank(p, 21), 2);
    EXPECT_EQ(ActivityRank(p, 15), 4);
    EXPECT_EQ(ActivityRank(p, 16), 4);
    EXPECT_EQ(ActivityRank(p, 12), 6);
    EXPECT_EQ(ActivityRank(p, 5), 24);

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

TEST(RecommendationText, TheWindowsBuyersAndCompetitorsAgainstTheEvenShare) {
    const std::vector<AnalysisRow> rows = {
        Row("1", "2014-07-30 21:10:00", "50"),    // Wednesday 21:00
        Row("2", "2014-07-30 21:40:00", "70"),    // Wednesday 21:00
        Row("3", "2014-07-31 08:00:00", "9880"),  // Thursday 08:00
        Row("4", "2014-08-01 22:30:00", "4"),     // Friday 22:00
    };
    const SlotAnalysis a = AnalyseSlots(rows, kToday);  // 10004 paid in all
    const struct {
        const char* name;
        Cell cell;
        const char* text;
    } cases[] = {
        {"Empty",
         {5, 15},
         "星期六 15时（下次 08-02）：本时段及前两小时：买家活跃度排第4，没有竞品在这三小时内下架"},
        {"Small",
         {4, 22},
         "星期五 22时（下次 08-01）：本时段及前两小时：买家活跃度排第1，竞品1件、付款数合计4，"
         "占全周0.04%（平均1.8%）"},
        {"BelowTheEvenShare",
         {2, 21},
         "星期三 21时（下次 07-30）：本时段及前两小时：买家活跃度排第2，竞品2件、付款数合计120，"
         "占全周1.2%（平均1.8%）"},
        {"Crowded",
         {3, 8},
         "星期四 8时（下次 07-31）：本时段及前两小时：买家活跃度排第18，竞品1件、付款数合计9880，"
         "占全周98.8%（平均1.8%），约为平均的55倍"},
        // The delisting hour is empty in the grid; the two hours before are not.
        {"TheHoursBeforeCount",
         {2, 23},
         "星期三 23时（下次 07-30）：本时段及前两小时：买家活跃度排第3，竞品2件、付款数合计120，"
         "占全周1.2%（平均1.8%）；其中大部分在前两小时下架：它们比你先下架、排在你前面，"
         "所以也算作竞争"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecommendationText(a, {c.cell.first, c.cell.second, 0}), c.text);
    }
    // A few times the even share reads as a multiple: 6 of 112 is 3 × 3/168.
    const SlotAnalysis few = AnalyseSlots(
        {Row("1", "2014-07-30 21:10:00", "106"), Row("2", "2014-07-29 11:00:00", "6")}, kToday);
    EXPECT_EQ(RecommendationText(few, {1, 11, 0}),
              "星期二 11时（下次 07-29）：本时段及前两小时：买家活跃度排第7，竞品1件、付款数合计6，"
              "占全周5.4%（平均1.8%），约为平均的3倍");
    // Items without payments: nothing to compare.
    const SlotAnalysis unpaid = AnalyseSlots({Row("1", "2014-07-30 21:10:00", "")}, kToday);
    EXPECT_EQ(RecommendationText(unpaid, {2, 21, 0}),
              "星期三 21时（下次 07-30）：本时段及前两小时：买家活跃度排第2，竞品1件、付款数合计0");
}

// A recommendation names the next time its hour begins, never a past one:
// a minute before midnight and at midnight itself (marketplace time).
TEST(SlotWhenText, NamesTheNextTimeTheHourBegins) {
    const DateTime sundayLate = MakeDateTime(2026, 12, 13, 23, 59);
    const DateTime mondayMidnight = MakeDateTime(2026, 12, 14, 0, 0);
    const struct {
        const char* name;
        DateTime now;
        Cell cell;
        const char* text;
    } cases[] = {
        {"EarlierToday", sundayLate, {1, 21}, "星期日 21时（下次 12-20）"},
        {"UnderWay", sundayLate, {1, 23}, "星期日 23时（下次 12-20）"},
        {"Tomorrow", sundayLate, {2, 0}, "星期一 0时（下次 12-14）"},
        {"LastColumn", sundayLate, {7, 23}, "星期六 23时（下次 12-19）"},
        {"BeginsNow", mondayMidnight, {1, 0}, "星期一 0时（下次 12-21）"},
        {"LaterToday", mondayMidnight, {1, 1}, "星期一 1时（下次 12-14）"},
        {"AcrossTheWeek", mondayMidnight, {7, 23}, "星期日 23时（下次 12-20）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SlotAnalysis a = AnalyseSlots({Row("1", "2026-12-15 21:10:00", "5")}, c.now);
        const auto [column, hour] = c.cell;
        EXPECT_EQ(SlotWhenText(a, column, hour), c.text);
        EXPECT_EQ(RecommendationText(a, {column, hour, 0}).rfind(c.text, 0), 0u);
        const DateTime next = NextSlotStart(a, column, hour);
        EXPECT_GT(ToSerialSeconds(next), ToSerialSeconds(c.now));
        EXPECT_LE(ToSerialSeconds(next), ToSerialSeconds(AddDays(c.now, 7)));
    }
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
        EXPECT_NE(text.find(c.contains), std::string::npos) << text;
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
    const std::string tip = CellToolTip(a, rows, 1, 14, [&](RowId id) { return titles.at(id); });
    EXPECT_NE(tip.find("件数：4"), std::string::npos) << tip;
    EXPECT_NE(tip.find("付款数/收货数：145"), std::string::npos) << tip;
    EXPECT_NE(tip.find("1. best  90人，下架 2014-07-29 14:31"), std::string::npos) << tip;
    EXPECT_NE(tip.find("3. third  10人，下架 2014-07-29 14:00"), std::string::npos) << tip;
    EXPECT_EQ(tip.find("small"), std::string::npos) << tip;
}

}  // namespace
}  // namespace dp::tests
