// From the collect button to the grid against the simulated marketplace.
#include <gtest/gtest.h>

#include <map>

#include "analysis/SlotGrid.h"
#include "collect/CollectJob.h"
#include "lookup/LookupDispatch.h"
#include "press/WorkOutcome.h"
#include "support/SimSession.h"
#include "support/TestClock.h"
#include "text/Clock.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

// Sums per (row, column) of the grid, computed from the marketplace's own
// delisting moments of the items a press collected.
std::map<std::pair<int, int>, int64_t> ExpectedSums(const sim::SimMarketplace& sim,
                                                    const std::string& keyword, int pages,
                                                    int64_t todayUnix) {
    // Recomputes every cell without the grid code: each page of 44 results is cut to
    // PageRunLength's run, and each item is bucketed by its day offset from today and its hour in
    // UTC+8.
    std::map<std::pair<int, int>, int64_t> sums;
    for (int page = 1; page <= pages; ++page) {
        auto items = sim.SearchItems(keyword, 1, 1, (page - 1) * 44);
        items.resize(std::min<size_t>(items.size(), PageRunLength(1, 1, page)));
        for (const sim::SimItem& item : items) {
            // Adding 8 hours turns Unix seconds into marketplace local seconds, so local % 86400
            // is the time of day.
            const int64_t local = item.delistUnixSeconds + 8 * 3600;
            // todayUnix is market midnight as Unix seconds, which is why 8 * 3600 is subtracted
            // again; an item delisting tomorrow at 10:00 local gives day 1 and hour 10.
            const int64_t day = (local - (local % 86400) - todayUnix - 8 * 3600) / 86400;
            const int hour = static_cast<int>((local % 86400) / 3600);
            if (day < 0 || day > 7)
                continue;
            // Day 7 is today's weekday a week ahead and folds onto column 1; days 0 to 6 map to
            // columns 1 to 7, and the row is hour + 1 because row 0 holds the dates.
            const int column = day == 7 ? 1 : static_cast<int>(day) + 1;
            sums[{hour + 1, column}] += std::stoll(item.count.empty() ? "0" : item.count);
        }
    }
    return sums;
}

TEST(EndToEnd, CollectLookUpAndEveryGridCellMatchesTheMarketplace) {
    // Saturday 12 December 2026, 14:30 in marketplace time.
    const DateTime now = MakeDateTime(2026, 12, 12, 14, 30);
    ScopedClockOverride clock([&] {
        return std::chrono::system_clock::time_point(
            std::chrono::seconds(UnixSecondsFromMarketTime(now)));
    });
    SimSession s;
    // The keyword and the choices 1, 1 and 3 pages match the search that ExpectedSums repeats.
    s.window->SetKeyword("男装");
    s.window->SetChoices(1, 1, 3);
    s.sim.SetLatencyMs(sim::Endpoint::Search, 100);

    SlotGridCells cells = SlotGridPreset();
    s.Press();
    // Before completion the grid refuses.
    EXPECT_FALSE(s.window->OnUi(
        [&] { return OnAnalysisPageChanged(s.table, s.runner->Finished(), 1, cells); }));

    ASSERT_TRUE(s.WaitForCompletion());
    // The completion message must appear exactly once.
    EXPECT_EQ(s.window->MessageCount(CompletionText()), 1);
    ASSERT_TRUE(s.window->OnUi(
        [&] { return OnAnalysisPageChanged(s.table, s.runner->Finished(), 1, cells); }));

    const auto sums = ExpectedSums(s.sim, "男装", 3, UnixSecondsFromMarketTime(DatePart(now)));
    ASSERT_FALSE(sums.empty());
    for (int r = 1; r < 25; ++r) {
        for (int c = 1; c < 8; ++c) {
            const auto it = sums.find({r, c});
            EXPECT_EQ(cells[r][c], it == sums.end() ? "" : std::to_string(it->second))
                << "row " << r << " column " << c;
        }
    }
    EXPECT_EQ(cells[0][1], "星期六/12-12");
    EXPECT_EQ(cells[0][7], "星期五/12-18");

    // A second page change rebuilds from the table rather than adding to the cells, so the grid
    // must come out identical.
    const SlotGridCells first = cells;
    ASSERT_TRUE(s.window->OnUi(
        [&] { return OnAnalysisPageChanged(s.table, s.runner->Finished(), 1, cells); }));
    EXPECT_EQ(cells, first);
}

}  // namespace
}  // namespace dp::tests
