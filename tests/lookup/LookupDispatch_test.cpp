// The dispatch of lookups after collection, and the completion it leads to.
#include "lookup/LookupDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "lookup/DelistLookup.h"
#include "net/WebRequest.h"
#include "press/WorkOutcome.h"
#include "sim/PageMarkup.h"
#include "support/SimSession.h"
#include "table/LookupFailure.h"
#include "text/Cp936.h"
#include "text/Text.h"

namespace dp::tests {
namespace {

using sim::Endpoint;
using sim::Fault;

// Each test gets a fresh SimSession; AddRows takes items in order through at(), which throws if
// there are fewer items than rows.
class LookupDispatchTest : public testing::Test {
  protected:
    SimSession s;
    std::vector<sim::SimItem> items = s.sim.SearchItems("abc", 1, 2, 0);

    // Rows with the first `count` items and the given delisting texts.
    std::vector<RowId> AddRows(const std::vector<std::string>& delist) {
        // The ids come back in table order, so ids[i] gets items[i].
        auto ids = s.table.AppendEmptyRows(static_cast<int>(delist.size()));
        for (size_t i = 0; i < ids.size(); ++i) {
            s.table.SetCellById(ids[i], kColAddress, items.at(i).address);
            s.table.SetCellById(ids[i], kColItemId, items.at(i).id);
            s.table.SetCellById(ids[i], kColDelist, delist[i]);
        }
        return ids;
    }
    // The lookup phase on its own, as the last page job of a press starts it.
    void HandOver() {
        // LookUp is run on the UI thread through OnUi, the thread a press's last page job uses to
        // start it.
        s.window->OnUi([&] { return s.runner->LookUp(); });
    }
    std::string Expected(size_t i) const {
        return Replace(sim::MarketTimeText(items.at(i).delistUnixSeconds), "-", "/");
    }
};

// Rows that are empty or hold the connection error or the time error are queued; a stored time,
// any other text and reserved rows without an item are not.
TEST_F(LookupDispatchTest, QueuesEmptyAndFailedRowsInAscendingOrder) {
    auto ids =
        AddRows({"2014/07/29 10:00:00", "", ConnectionErrorText(), TimeErrorText(), "other"});
    // Reserved rows that no item reached: nothing to look up.
    s.table.AppendEmptyRows(2);
    EXPECT_EQ(s.runner->RowsToLookUp(), (std::vector<RowId>{ids[1], ids[2], ids[3]}));

    HandOver();
    ASSERT_TRUE(s.WaitForCompletion());
    const ItemTable& t = s.table;
    EXPECT_EQ(t.Cell(0, kColDelist), "2014/07/29 10:00:00");
    // Rows are not reordered here, so row n still holds items[n] and gets that item's time.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(t.Cell(n, kColDelist), Expected(n));
    EXPECT_EQ(t.Cell(4, kColDelist), "other");
    EXPECT_EQ(t.Cell(5, kColDelist), "");
    // One service A request for each of the three queued rows.
    EXPECT_EQ(s.Requests("/xjsj/search").size(), 3u);
    EXPECT_EQ(s.window->MessageCount(CompletionText()), 1);
}

// Completion is reported once even when the last rows end empty or with the connection error, and
// the flag caption set before the hand-over is replaced.
TEST_F(LookupDispatchTest, CompletionComesOnceWhenTheLastRowsFailOrStayEmpty) {
    AddRows({"", "", "", ""});
    // Row 3: no stamp anywhere (the cell stays empty); row 4: nothing reachable.
    for (Endpoint e : {Endpoint::ServiceA, Endpoint::ServiceB}) {
        s.sim.SetItemFault(items[2].id, e, Fault::NoMarkers);
        s.sim.SetItemFault(items[3].id, e, Fault::NoMarkers);
    }
    s.sim.SetItemFault(items[2].id, Endpoint::ItemPage, Fault::NoStamp);
    s.sim.SetItemFault(items[3].id, Endpoint::ItemPage, Fault::Refuse);
    s.sim.SetLatencyMs(Endpoint::ServiceA, 50);
    s.window->SetFlagCaption("未结束");
    HandOver();
    ASSERT_TRUE(s.WaitForCompletion());
    const ItemTable& t = s.table;
    EXPECT_EQ(t.Cell(0, kColDelist), Expected(0));
    EXPECT_EQ(t.Cell(1, kColDelist), Expected(1));
    EXPECT_EQ(t.Cell(2, kColDelist), "");
    EXPECT_EQ(t.Cell(3, kColDelist), ConnectionErrorText());
    EXPECT_EQ(s.window->MessageCount(CompletionText()), 1);
    EXPECT_EQ(s.window->FlagHistory().back(), "已结束");
}

// With service A slowed, all three rows are still in flight at the second hand-over, so it queues
// none of them again and no extra request or completion follows.
TEST_F(LookupDispatchTest, ARowWhoseLookupStillRunsIsNotQueuedAgain) {
    AddRows({"", "", ""});
    s.sim.SetLatencyMs(Endpoint::ServiceA, 300);
    HandOver();
    EXPECT_EQ(s.runner->LookupsInFlight(), 3);
    EXPECT_TRUE(s.runner->RowsToLookUp().empty());
    HandOver();
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_EQ(s.Requests("/xjsj/search").size(), 3u);
    EXPECT_EQ(s.runner->LookupsInFlight(), 0);
    EXPECT_EQ(s.window->MessageCount(CompletionText()), 1);
}

// The rows are reversed while their lookups run; each time must follow its item id, so the
// expected item is found by id, not by position.
TEST_F(LookupDispatchTest, SortWhileLookupsRunKeepsEachTimeInItsItemsRow) {
    const int n = 20;
    AddRows(std::vector<std::string>(n, ""));
    s.sim.SetLatencyMs(Endpoint::ServiceA, 100);
    HandOver();
    std::vector<int> reversed(n);
    for (int i = 0; i < n; ++i)
        reversed[i] = n - 1 - i;
    s.window->OnUi([&] { return s.table.Reorder(reversed); });
    ASSERT_TRUE(s.WaitForCompletion());
    const ItemTable& t = s.table;
    for (int row = 0; row < n; ++row) {
        const std::string id = t.Cell(row, kColItemId);
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const sim::SimItem& x) { return x.id == id; });
        ASSERT_NE(it, items.end());
        EXPECT_EQ(t.Cell(row, kColDelist), Expected(static_cast<size_t>(it - items.begin())));
    }
}

// Only rows without an item: the no-item message is shown and no completion.
TEST_F(LookupDispatchTest, NothingFoundAtAllGivesTheNoItemMessage) {
    // A hand-over with only rows that hold no item: nothing was collected.
    s.table.AppendEmptyRows(44);
    HandOver();
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_EQ(s.window->MessageCount(NoItemsText()), 1);
    EXPECT_EQ(s.window->MessageCount(CompletionText()), 0);
}

// A silent service A keeps requests open; the test waits until at least one lookup is in flight,
// then closing must end them without showing any message.
TEST_F(LookupDispatchTest, CloseWhileLookupsRunEndsThemPromptly) {
    AddRows(std::vector<std::string>(30, ""));
    s.sim.SetFault(Endpoint::ServiceA, Fault::Silent);
    HandOver();
    ASSERT_TRUE(s.window->WaitFor([&] { return s.runner->LookupsInFlight() > 0; }));
    s.Close();
    EXPECT_TRUE(s.window->Messages().empty());
}

}  // namespace
}  // namespace dp::tests
