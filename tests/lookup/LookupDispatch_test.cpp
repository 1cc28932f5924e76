// The dispatch of lookups after collection, and the completion it leads to.
#include "lookup/LookupDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "lookup/DelistLookup.h"
#include "model/LookupFailure.h"
#include "net/WebRequest.h"
#include "sim/PageMarkup.h"
#include "support/LookupHandOver.h"
#include "support/SimSession.h"
#include "text/Cp936.h"
#include "text/Text.h"

namespace dp::tests {
namespace {

using sim::Endpoint;
using sim::Fault;

class LookupDispatchTest : public testing::Test {
  protected:
    SimSession s;
    std::vector<sim::SimItem> items = s.sim.SearchItems("abc", 1, 2, 0);

    void SetUp() override { RouteFeedbackToLookups(*s.window, s.session); }
    // Rows with the first `count` items and the given delisting texts.
    std::vector<RowId> AddRows(const std::vector<std::string>& delist) {
        auto ids = s.session->Table().AppendEmptyRows(static_cast<int>(delist.size()));
        for (size_t i = 0; i < ids.size(); ++i) {
            s.session->Table().SetCellById(ids[i], kColAddress, items.at(i).address);
            s.session->Table().SetCellById(ids[i], kColItemId, items.at(i).id);
            s.session->Table().SetCellById(ids[i], kColDelist, delist[i]);
        }
        return ids;
    }
    // What the last page job of a press that found items does: hold a unit
    // of work across the hand-over.
    void HandOver(bool itemsFound = true) {
        s.session->Work().Add(1);
        if (itemsFound)
            s.session->Work().NoteItemsFound();
        s.window->RaiseFeedback(1);
        s.session->EndWork();
    }
    std::string Expected(size_t i) const {
        return Replace(sim::MarketTimeText(items.at(i).delistUnixSeconds), "-", "/");
    }
};

TEST_F(LookupDispatchTest, QueuesEmptyAndFailedRowsInAscendingOrder) {
    auto ids =
        AddRows({"2014/07/29 10:00:00", "", ConnectionErrorText(), TimeErrorText(), "other"});
    // Reserved rows that no item reached: nothing to look up.
    s.session->Table().AppendEmptyRows(2);
    EXPECT_EQ(RowsToLookUp(*s.session), (std::vector<RowId>{ids[1], ids[2], ids[3]}));

    HandOver();
    ASSERT_TRUE(s.WaitForCompletion());
    const ItemTable& t = s.session->Table();
    EXPECT_EQ(t.Cell(0, kColDelist), "2014/07/29 10:00:00");
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(t.Cell(n, kColDelist), Expected(n));
    EXPECT_EQ(t.Cell(4, kColDelist), "other");
    EXPECT_EQ(t.Cell(5, kColDelist), "");
    EXPECT_EQ(s.Requests("/xjsj/search").size(), 3u);
    EXPECT_EQ(s.window->MessageCount(Session::CompletionText()), 1);
}

TEST_F(LookupDispatchTest, ArgumentOtherThanOneDoesNothing) {
    AddRows({"", ""});
    for (int argument : {0, 2, -1})
        DispatchLookups(s.session, argument);
    EXPECT_EQ(s.session->Work().Outstanding(), 0);
    EXPECT_EQ(LookupsInFlight(*s.session), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(s.sim.RequestLog().empty());
    EXPECT_TRUE(s.window->Messages().empty());
}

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
    s.window->SetFlagCaption(Gbk("未结束"));
    HandOver();
    ASSERT_TRUE(s.WaitForCompletion());
    const ItemTable& t = s.session->Table();
    EXPECT_EQ(t.Cell(0, kColDelist), Expected(0));
    EXPECT_EQ(t.Cell(1, kColDelist), Expected(1));
    EXPECT_EQ(t.Cell(2, kColDelist), "");
    EXPECT_EQ(t.Cell(3, kColDelist), ConnectionErrorText());
    EXPECT_EQ(s.window->MessageCount(Session::CompletionText()), 1);
    EXPECT_EQ(s.window->FlagHistory().back(), Gbk("已结束"));
}

TEST_F(LookupDispatchTest, ARowWhoseLookupStillRunsIsNotQueuedAgain) {
    AddRows({"", "", ""});
    s.sim.SetLatencyMs(Endpoint::ServiceA, 300);
    s.session->Work().Add(1);
    s.session->Work().NoteItemsFound();
    s.window->RaiseFeedback(1);
    EXPECT_EQ(LookupsInFlight(*s.session), 3);
    EXPECT_TRUE(RowsToLookUp(*s.session).empty());
    s.window->RaiseFeedback(1);
    s.session->EndWork();
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_EQ(s.Requests("/xjsj/search").size(), 3u);
    EXPECT_EQ(LookupsInFlight(*s.session), 0);
    EXPECT_EQ(s.window->MessageCount(Session::CompletionText()), 1);
}

TEST_F(LookupDispatchTest, SortWhileLookupsRunKeepsEachTimeInItsItemsRow) {
    const int n = 20;
    AddRows(std::vector<std::string>(n, ""));
    s.sim.SetLatencyMs(Endpoint::ServiceA, 100);
    HandOver();
    std::vector<int> reversed(n);
    for (int i = 0; i < n; ++i)
        reversed[i] = n - 1 - i;
    s.window->OnUi([&] { return s.session->Table().Reorder(reversed); });
    ASSERT_TRUE(s.WaitForCompletion());
    const ItemTable& t = s.session->Table();
    for (int row = 0; row < n; ++row) {
        const std::string id = t.Cell(row, kColItemId);
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const sim::SimItem& x) { return x.id == id; });
        ASSERT_NE(it, items.end());
        EXPECT_EQ(t.Cell(row, kColDelist), Expected(static_cast<size_t>(it - items.begin())));
    }
}

TEST_F(LookupDispatchTest, NothingFoundAtAllGivesTheNoItemMessage) {
    // A hand-over with only rows that hold no item: nothing was collected.
    s.session->Table().AppendEmptyRows(44);
    s.session->Work().BeginPress();
    HandOver(false);
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_EQ(s.window->MessageCount(Session::NoItemsText()), 1);
    EXPECT_EQ(s.window->MessageCount(Session::CompletionText()), 0);
}

TEST_F(LookupDispatchTest, CloseWhileLookupsRunEndsThemPromptly) {
    AddRows(std::vector<std::string>(30, ""));
    s.sim.SetFault(Endpoint::ServiceA, Fault::Silent);
    HandOver();
    ASSERT_TRUE(s.window->WaitFor([&] { return s.session->LiveThreads() > 0; }));
    s.session->BeginClosing();
    s.window->SetClosing();
    EXPECT_TRUE(s.session->WaitForThreads(std::chrono::seconds(10)));
    EXPECT_TRUE(s.window->Messages().empty());
}

}  // namespace
}  // namespace dp::tests
