// The seller's analysis: the competitors' grid without the own items, their
// cells counted apart; recommendations for a new item that meet the own items.
#include "ownitems/SellerAnalysis.h"

#include <gtest/gtest.h>

#include "text/Cp936.h"

namespace dp::tests {
namespace {

// Sunday 13 December 2026; no competitor near the evening, so the 22:00 of
// each day lead the order, Sunday's first.
const DateTime kToday = MakeDateTime(2026, 12, 13, 0, 0, 0);

AnalysisRow Row(const std::string& id, const std::string& delist, const std::string& count,
                uint64_t press = 1) {
    ItemRow cells;
    cells[kColItemId] = id;
    cells[kColDelist] = delist;
    cells[kColCount] = count;
    return AnalysisRowOf(cells, press);
}

TEST(SellerAnalysis, OwnItemsAreNoCompetitorsButNewItemsMeetThem) {
    const std::vector<AnalysisRow> rows = {Row("900001", "2026-12-16 03:00:00", "10"),
                                           Row("100002", "2026-12-14 22:10:00", "500")};
    // One own item on Sunday 22:00 (not in the rows: counts as the mean, 10),
    // one listed among the rows on Monday 22:00 (its own 500).
    const std::vector<OwnItem> own = {{"100001", "", "2026-12-13 22:05:00"},
                                      {"100002", "", "2026-12-14 22:10:00"},
                                      {"100003", "", ""}};
    AnalysisOptions options;
    options.picks = 3;
    const SlotAnalysis a = SellerAnalysis(rows, kToday, options, own);
    EXPECT_EQ(a.countedItems, 1);
    EXPECT_EQ(a.totalSum, 10);
    EXPECT_EQ(a.ownItemsAmongRows, 1);
    EXPECT_EQ(a.ownCount[0][22], 1);
    EXPECT_EQ(a.ownCount[1][22], 1);
    // The grid's own scores leave Sunday and Monday 22:00 untouched...
    EXPECT_EQ(a.score[0][22], a.score[2][22]);
    // ...but a new item is sent where no own item delists.
    ASSERT_EQ(a.picks.size(), 3u);
    for (const Recommendation& pick : a.picks) {
        EXPECT_NE(pick.column, 1);
        EXPECT_NE(pick.column, 2);
        EXPECT_EQ(OwnItemsNote(a, pick), "");
    }
    EXPECT_EQ(OwnItemsNote(a, {1, 22, 0}), "；本店已有1件在此时段下架");
    // Without own items the picks are the competitors' own.
    const SlotAnalysis plain = SellerAnalysis(rows, kToday, options, {});
    EXPECT_EQ(plain.picks.front().column, 1);
    EXPECT_EQ(plain.picks.front().hour, 22);
}

}  // namespace
}  // namespace dp::tests
