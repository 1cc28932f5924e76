// What a seller may ask of any plan, over random grids and item sets: no
// item stays while a free cell would pay for its relist, no item moves below
// a cell left free, and no item that holds a cell of its own moves to a worse
// one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "analysis/TimeText.h"
#include "plan/DelistPlan.h"

namespace dp::tests {
namespace {

const DateTime kNow = MakeDateTime(2026, 12, 13, 10, 0, 0);

struct RandomCase {
    std::vector<AnalysisRow> competitors;
    std::vector<OwnItem> own;
};

DateTime RandomMoment(std::mt19937& random) {
    std::uniform_int_distribution<int> day(0, 6), hour(0, 23), minute(0, 59);
    return AddDays(MakeDateTime(2026, 12, 13, hour(random), minute(random), 0), day(random));
}

// Competitors crowd a few favourite hours or spread out; own items are often
// stacked in one hour, at night, or without a time, as a shop's items are.
RandomCase MakeCase(unsigned seed) {
    std::mt19937 random(seed);
    RandomCase c;
    const int competitors = std::uniform_int_distribution<int>(0, 300)(random);
    const int favourite = std::uniform_int_distribution<int>(0, 23)(random);
    for (int i = 0; i < competitors; ++i) {
        DateTime t = RandomMoment(random);
        if (random() % 3 == 0)
            t.hour = favourite;
        ItemRow cells;
        cells[kColCount] = std::to_string(random() % 2000);
        cells[kColDelist] = TimeText(t, 1, 0);
        cells[kColItemId] = std::to_string(900000 + i);
        c.competitors.push_back(AnalysisRowOf(cells, 1));
    }
    const int own = std::uniform_int_distribution<int>(1, 260)(random);
    const DateTime stack = RandomMoment(random);
    for (int i = 0; i < own; ++i) {
        std::string time;
        switch (random() % 6) {
            case 0:
                break;  // never looked up
            case 1:
                time = TimeText(stack, 1, 0);
                break;
            default:
                time = TimeText(RandomMoment(random), 1, 0);
        }
        // Six-digit ids in random order: their text order is their number order.
        c.own.push_back({std::to_string(100000 + (i * 7919) % 899999), "", time});
    }
    return c;
}

TEST(PlanProperties, OverRandomGridsAndItemSets) {
    int kept = 0, moved = 0, movedLower = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const RandomCase c = MakeCase(seed);
        AnalysisOptions options;
        for (const OwnItem& item : c.own)
            options.ownItemIds.insert(item.itemId);
        const SlotAnalysis grid = AnalyseSlots(c.competitors, DatePart(kNow), options);
        const DelistPlan plan = MakeDelistPlan(c.own, grid, kNow);
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_GT(plan.eligibleCells, 0);
        const double slack = 1e-9;
        auto score = [&](int column, int hour) { return grid.score[column - 1][hour]; };

        // Where the items stand after the plan, and which cells are left free.
        std::map<std::pair<int, int>, int> held;
        for (const PlanRow& row : plan.rows) {
            ASSERT_NE(row.action, PlanAction::Unknown);
            ++held[{row.column, row.hour}];
        }
        double bestFree = -1;
        for (int column = 1; column <= kGridDays; ++column)
            for (int hour = 0; hour < kGridHours; ++hour)
                if (HourEligible(grid.profile, hour) && held[{column, hour}] < plan.perCell)
                    bestFree = std::max(bestFree, score(column, hour));
        for (const auto& [cell, count] : held)
            EXPECT_LE(count, plan.perCell);

        // Which items hold a cell of their own before the plan: an eligible
        // hour with room, the smaller ids first.
        std::map<std::pair<int, int>, std::vector<std::string>> before;
        for (const OwnItem& item : c.own) {
            const WeekSlot slot = WeekSlotOf(TextToDateTime(item.delistText));
            if (slot.dayOfWeek != 0 && HourEligible(grid.profile, slot.hour))
                before[{ColumnOfWeekday(plan.today, slot.dayOfWeek), slot.hour}].push_back(
                    item.itemId);
        }
        auto heldACell = [&](const PlanRow& row) {
            const WeekSlot slot = WeekSlotOf(TextToDateTime(row.currentText));
            if (slot.dayOfWeek == 0 || !HourEligible(grid.profile, slot.hour))
                return false;
            std::vector<std::string> ids =
                before[{ColumnOfWeekday(plan.today, slot.dayOfWeek), slot.hour}];
            std::sort(ids.begin(), ids.end());
            const auto at = std::find(ids.begin(), ids.end(), row.itemId);
            return at - ids.begin() < plan.perCell;
        };

        for (const PlanRow& row : plan.rows) {
            SCOPED_TRACE(row.itemId + " " + row.currentText);
            EXPECT_EQ(row.scoreAfter, score(row.column, row.hour));
            if (row.action == PlanAction::Keep) {
                ++kept;
                EXPECT_TRUE(heldACell(row));
                EXPECT_LT(bestFree, kRelistGain * row.scoreAfter * (1 + slack));
                continue;
            }
            ++moved;
            EXPECT_GE(row.scoreAfter * (1 + slack), bestFree);
            if (heldACell(row)) {
                EXPECT_GE(row.scoreAfter * (1 + slack), kRelistGain * row.scoreBefore);
            } else if (row.timeKnown && row.scoreAfter < row.scoreBefore) {
                ++movedLower;
                EXPECT_TRUE(row.shared || row.night);
            }
        }
        // The rank is the order of the scores.
        for (const PlanRow& a : plan.rows) {
            for (const PlanRow& b : plan.rows) {
                if (a.scoreAfter > b.scoreAfter * (1 + slack)) {
                    EXPECT_LT(a.scoreRank, b.scoreRank);
                }
            }
        }
    }
    // The cases reach every branch.
    EXPECT_GT(kept, 100);
    EXPECT_GT(moved, 100);
    EXPECT_GT(movedLower, 0);
}

}  // namespace
}  // namespace dp::tests
