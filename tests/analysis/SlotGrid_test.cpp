/*
 * Tests how BuildSlotGrid and OnAnalysisPageChanged turn the item table's delisting times and
 * payment counts into a grid of 24 hour rows by 7 day columns of sums. The fixture pins the clock
 * to a marketplace moment and gives each test an empty table, an unfinished-run flag and the
 * preset grid. Helpers append rows and read back the non-empty sum cells. OnAnalysisPageChanged is
 * shown refusing pages 0 and 2 and an unfinished run, and building on page 1 once the run is
 * finished, with today taken from the clock in marketplace time.
 */
#include "analysis/SlotGrid.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/TestClock.h"
#include "table/LookupFailure.h"
#include "text/Clock.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

// Turns a wall-clock moment in marketplace time into the system-clock point that a clock override
// returns.
SystemTime MarketMoment(int y, int mo, int d, int h, int mi, int s = 0) {
    return std::chrono::system_clock::time_point(
        std::chrono::seconds(UnixSecondsFromMarketTime(MakeDateTime(y, mo, d, h, mi, s))));
}

// Appends one row per pair, with the delisting text first and the count second; every other cell
// stays empty.
void AddRows(ItemTable& table, const std::vector<std::pair<std::string, std::string>>& rows) {
    auto ids = table.AppendEmptyRows(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        table.SetCellById(ids[i], kColDelist, rows[i].first);
        table.SetCellById(ids[i], kColCount, rows[i].second);
    }
}

// Sum cells (rows 1..24, columns 1..7) that are not empty.
std::map<std::pair<int, int>, std::string> SumCells(const SlotGridCells& cells) {
    std::map<std::pair<int, int>, std::string> out;
    // Rows 1 to 24 are hours and columns 1 to 7 are days; row 0 and column 0 hold labels and are
    // skipped.
    for (int r = 1; r < 25; ++r) {
        for (int c = 1; c < 8; ++c) {
            if (!cells[r][c].empty())
                out[{r, c}] = cells[r][c];
        }
    }
    return out;
}

class SlotGridTest : public testing::Test {
  protected:
    // Tuesday 29 July 2014, 14:30 in marketplace time.
    ScopedClockOverride m_clock{[] { return MarketMoment(2014, 7, 29, 14, 30); }};
    ItemTable m_table;
    // Starts false, so the refusal test needs no setup, and tests that build through the page
    // change set it first.
    bool m_finished = false;
    SlotGridCells m_cells = SlotGridPreset();
};

TEST_F(SlotGridTest, PlacementByDayAndHour) {
    // The column is days from today plus one, with seven days ahead folded onto column 1, so 14:05
    // adds 3 to 25 for 28. The row is the hour plus one. Error texts, empty times, yesterday and
    // eight days ahead are dropped.
    AddRows(m_table, {
                         {"2014-07-29 14:30:00", "25"},  // today 14:30: row 15, column 1
                         {"2014/8/5 14:05:00", "3"},     // seven days ahead: today's column
                         {"2014-7-30 00:00:00", "10"},   // tomorrow 00:00: row 1, column 2
                         {"2014-8-4 23:59:59", "7"},   // six days ahead 23:59:59: row 24, column 7
                         {"2014-7-31 9:15:00", "10"},  // "10" and "" in one slot
                         {"2014-7-31 9:45:00", ""},
                         {"2014-8-1 11:00:00", ""},        // only an empty count: "0"
                         {"2014-8-2 12:00:00", "12.9人"},  // cut to an integer
                         {"2014-8-6 10:00:00", "100"},     // eight days ahead: off the grid
                         {"2014-7-28 23:59:59", "100"},    // yesterday
                         {ConnectionErrorText(), "100"},
                         {TimeErrorText(), "100"},
                         {"", "100"},
                     });
    // BuildSlotGrid takes today as an argument rather than from the clock.
    BuildSlotGrid(m_table, MakeDateTime(2014, 7, 29), m_cells);
    const std::map<std::pair<int, int>, std::string> expected = {
        {{15, 1}, "28"}, {{1, 2}, "10"}, {{24, 7}, "7"},
        {{10, 3}, "10"}, {{12, 4}, "0"}, {{13, 5}, "12"},
    };
    EXPECT_EQ(SumCells(m_cells), expected);
    EXPECT_EQ(m_cells[0][1], "星期二/07-29");
    EXPECT_EQ(m_cells[0][2], "星期三/07-30");
    EXPECT_EQ(m_cells[0][7], "星期一/08-04");
    // Column 0 keeps the preset.
    EXPECT_EQ(m_cells[0][0], "时间段");
    EXPECT_EQ(m_cells[1][0], "0-1");
    EXPECT_EQ(m_cells[24][0], "23-24");
}

TEST_F(SlotGridTest, AllRowsFailedGiveTheDateRowAndEmptySums) {
    AddRows(m_table, {{ConnectionErrorText(), "5"}, {ConnectionErrorText(), "6"}});
    // The build must clear this stale value, so every sum cell is rewritten, not only those with
    // items.
    m_cells[3][3] = "stale";
    BuildSlotGrid(m_table, MakeDateTime(2014, 7, 29), m_cells);
    EXPECT_TRUE(SumCells(m_cells).empty());
    for (int c = 1; c < 8; ++c)
        EXPECT_FALSE(m_cells[0][c].empty());
}

TEST_F(SlotGridTest, OpeningThePageTwiceGivesTheSameSums) {
    AddRows(m_table, {{"2014-07-30 08:10:00", "4"}, {"2014-07-30 08:50:00", "5"}});
    m_finished = true;
    // Page 1 with a finished run builds the grid; the two rows at 08:xx on 30 July sum to 9 in row
    // 9, column 2.
    ASSERT_TRUE(OnAnalysisPageChanged(m_table, m_finished, 1, m_cells));
    const SlotGridCells first = m_cells;
    ASSERT_TRUE(OnAnalysisPageChanged(m_table, m_finished, 1, m_cells));
    EXPECT_EQ(m_cells, first);
    EXPECT_EQ(m_cells[9][2], "9");
}

TEST_F(SlotGridTest, RefusesBeforeCompletionAndKeepsTheGrid) {
    AddRows(m_table, {{"2014-07-30 08:10:00", "4"}});
    m_cells[5][5] = "earlier";
    const SlotGridCells before = m_cells;
    // With the run unfinished, neither another page nor page 1 builds, and the grid keeps every
    // earlier value, "earlier" included.
    for (int page : {0, 2})
        EXPECT_FALSE(OnAnalysisPageChanged(m_table, m_finished, page, m_cells));

    // The refusal's message is the window's (its tests show it).
    EXPECT_FALSE(OnAnalysisPageChanged(m_table, m_finished, 1, m_cells));
    EXPECT_EQ(m_cells, before);
}

TEST_F(SlotGridTest, TodayIsTheDateInMarketplaceTime) {
    // 17:30 UTC on the 28th is 01:30 on the 29th in UTC+8.
    ScopedClockOverride clock([] {
        return std::chrono::system_clock::time_point(
            std::chrono::seconds(UnixSecondsFromMarketTime(MakeDateTime(2014, 7, 29, 1, 30))));
    });
    AddRows(m_table, {{"2014-07-29 00:30:00", "2"}});
    m_finished = true;
    ASSERT_TRUE(OnAnalysisPageChanged(m_table, m_finished, 1, m_cells));
    EXPECT_EQ(m_cells[0][1], "星期二/07-29");
    EXPECT_EQ(m_cells[1][1], "2");
}

TEST(SlotGridPresetTest, HeadersAndLabels) {
    const auto& headers = SlotGridHeaders();
    EXPECT_EQ(headers[0], "时间");
    EXPECT_EQ(headers[1], "周一");
    EXPECT_EQ(headers[7], "周日");
    const SlotGridCells preset = SlotGridPreset();
    EXPECT_EQ(preset[0][0], "时间段");
    EXPECT_EQ(preset[13][0], "12-13");
    // WeekdayName counts from 1 for Sunday to 7 for Saturday, and 0 gives an empty name. The fixed
    // headers start at 周一, while the date row names each column's real weekday.
    EXPECT_EQ(WeekdayName(1), "星期日");
    EXPECT_EQ(WeekdayName(7), "星期六");
    EXPECT_EQ(WeekdayName(0), "");
}

}  // namespace
}  // namespace dp::tests
