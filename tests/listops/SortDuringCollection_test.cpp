// Header clicks while page jobs and lookups are still writing: every item's
// cells end up together in one row.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "collect/CollectJob.h"
#include "listops/ColumnSort.h"
#include "lookup/LookupDispatch.h"
#include "sim/PageMarkup.h"
#include "support/SimSession.h"
#include "text/Cp936.h"
#include "text/Number.h"
#include "text/Text.h"

namespace dp::tests {
namespace {

using namespace std::chrono_literals;

TEST(SortDuringCollection, EveryRowAgreesWithTheMarketplaceForItsItem) {
    SimSession s;
    // Slow pages and lookups, so the clicks fall among their writes.
    s.sim.SetLatencyMs(sim::Endpoint::Search, 300);
    s.sim.SetLatencyMs(sim::Endpoint::ServiceA, 40);
    const std::string keyword = "连衣裙";
    s.window->SetKeyword(keyword);
    s.window->SetChoices(1, 1, 3);

    ItemTable& table = s.table;
    ColumnSorter sorter;
    s.Press();
    const int columns[] = {kColCount, kColPrice, kColItemId, kColDelist, kColNumber};
    int clicks = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!(!s.runner->Running() && s.runner->PageJobsRunning() == 0 &&
             s.window->FlagCaption() == "已结束")) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        s.window->OnUi([&] { sorter.OnHeaderClicked(table, columns[clicks % 5]); });
        ++clicks;
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_GT(clicks, 20);

    // Each item of each page sits in one row with its own cells, its page and
    // the row number it was collected with.
    std::set<std::string> seen;
    for (int page = 1; page <= 3; ++page) {
        const auto items = s.sim.SearchItems(keyword, 1, 1, (page - 1) * 44);
        ASSERT_FALSE(items.empty());
        const int run = std::min<int>(PageRunLength(1, 1, page), static_cast<int>(items.size()));
        for (int i = 0; i < run; ++i) {
            const sim::SimItem& item = items[i];
            SCOPED_TRACE(testing::Message() << "page " << page << " item " << item.id);
            ASSERT_TRUE(seen.insert(item.id).second);
            int found = -1;
            for (int r = 0; r < table.RowCount(); ++r) {
                if (table.Cell(r, kColItemId) == item.id) {
                    ASSERT_EQ(found, -1) << "item in two rows";
                    found = r;
                }
            }
            ASSERT_GE(found, 0);
            const ItemRow expected = {
                IntegerToText(PageOffset(1, 1, page) + i + 1),
                IntegerToText(page),
                item.title,
                item.price,
                item.count,
                item.seller,
                Replace(sim::MarketTimeText(item.delistUnixSeconds), "-", "/"),
                item.address,
                item.id,
            };
            EXPECT_EQ(table.Row(found), expected);
        }
    }
    // Reserved rows that no item reached stay wholly empty.
    int itemRows = 0;
    for (const ItemRow& row : table.Snapshot()) {
        if (row[kColItemId].empty()) {
            EXPECT_EQ(row, ItemRow{});
        } else {
            ++itemRows;
        }
    }
    EXPECT_EQ(itemRows, static_cast<int>(seen.size()));
}

}  // namespace
}  // namespace dp::tests
