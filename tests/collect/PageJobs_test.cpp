// Presses of the collect button against the simulated marketplace.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "collect/CollectJob.h"
#include "collect/SearchPageCollector.h"
#include "net/LoginCookie.h"
#include "press/PressRunner.h"
#include "press/WorkOutcome.h"
#include "support/FakeWindow.h"
#include "support/SimSession.h"
#include "support/TestClock.h"
#include "text/Clock.h"
#include "text/Cp936.h"
#include "text/Number.h"

namespace dp::tests {
namespace {

// Every row of a press equals the marketplace's items of its pages, field by
// field; reserved rows that no item reached stay empty. The delisting time is
// the lookups' (they start when the press's last page is in), not compared.
void ExpectPressRows(const ItemTable& table, const sim::SimMarketplace& sim,
                     const std::string& keyword, int firstRow, int source, int sort, int pages) {
    for (int page = 1; page <= pages; ++page) {
        const auto items = sim.SearchItems(keyword, source, sort, (page - 1) * 44);
        ASSERT_FALSE(items.empty());
        const int offset = PageOffset(source, sort, page);
        const int run = PageRunLength(source, sort, page);
        for (int i = 0; i < run; ++i) {
            const int row = firstRow + offset + i;
            SCOPED_TRACE(testing::Message() << "page " << page << " row " << row);
            ItemRow cells = table.Row(row);
            cells[kColDelist].clear();
            if (i >= static_cast<int>(items.size())) {
                EXPECT_EQ(cells, ItemRow{});
                continue;
            }
            const sim::SimItem& item = items[i];
            const ItemRow expected = {IntegerToText(row + 1),
                                      IntegerToText(page),
                                      item.title,
                                      item.price,
                                      item.count,
                                      item.seller,
                                      "",
                                      item.address,
                                      item.id};
            ASSERT_EQ(cells, expected);
        }
    }
}

class PageJobs : public testing::Test {
  protected:
    SimSession s;
    void Press() { s.Press(); }
};

TEST_F(PageJobs, EachSourceAndSortWithOneAndThreePagesGivesTheMarketplacesItems) {
    const std::string keyword = "连衣裙";
    s.window->SetKeyword(keyword);
    int firstRow = 0;
    for (int source = 1; source <= 2; ++source) {
        for (int sort = 1; sort <= 2; ++sort) {
            for (int pages : {1, 3}) {
                SCOPED_TRACE(testing::Message() << source << sort << pages);
                s.window->SetChoices(source, sort, pages);
                Press();
                EXPECT_EQ(s.table.RowCount(), firstRow + ReservedRows(source, sort, pages));
                ASSERT_TRUE(s.WaitForCompletion());
                ExpectPressRows(s.table, s.sim, keyword, firstRow, source, sort, pages);
                firstRow = s.table.RowCount();
            }
        }
    }
    // One hand-over per press.
    EXPECT_EQ(s.window->FeedbackCalls(), std::vector<int>(8, 1));
}

TEST_F(PageJobs, SecondPressAppendsItsBlockAfterTheFirstWhileTheFirstStillRuns) {
    s.sim.SetLatencyMs(sim::Endpoint::Search, 150);
    s.window->SetKeyword("abc");
    s.window->SetChoices(1, 1, 1);
    Press();
    // The keyword is taken at each press, so both presses keep "abc".
    s.window->SetChoices(2, 2, 2);
    Press();
    ASSERT_EQ(s.table.RowCount(), 48 + 88);
    ASSERT_TRUE(s.WaitForCompletion());
    ExpectPressRows(s.table, s.sim, "abc", 0, 1, 1, 1);
    ExpectPressRows(s.table, s.sim, "abc", 48, 2, 2, 2);
    EXPECT_EQ(s.table.Cell(48, kColNumber), "49");
    EXPECT_EQ(s.table.Cell(92, kColNumber), "93");
    // One announcement for the work of both presses.
    EXPECT_EQ(s.window->MessageCount(CompletionText()), 1);
}

TEST_F(PageJobs, EveryRowKnowsTheKeywordSourceOrderAndPressItCameFrom) {
    s.window->SetKeyword("连衣裙");
    s.window->SetChoices(1, 1, 1);
    Press();
    ASSERT_TRUE(s.WaitForCompletion());
    s.window->SetKeyword("abc");
    s.window->SetChoices(2, 2, 2);
    Press();
    ASSERT_TRUE(s.WaitForCompletion());

    const std::vector<TableRow> rows = s.table.Rows();
    ASSERT_EQ(rows.size(), 48u + 88u);
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        const bool first = r < 48;
        RowOrigin expected;
        expected.keyword = first ? "连衣裙" : "abc";
        expected.source = first ? 1 : 2;
        expected.sort = first ? 1 : 2;
        expected.press = first ? 1 : 2;
        // Rows that no item reached keep the origin of their reservation.
        EXPECT_EQ(rows[r].origin, expected);
        EXPECT_EQ(s.table.Cell(static_cast<int>(r), kColKeyword), expected.keyword);
    }
}

TEST_F(PageJobs, EmptyKeywordShowsTheMessageAndStartsNothing) {
    s.window->SetFlagCaption("已结束");
    s.window->SetKeyword("");
    Press();
    const auto messages = s.window->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "请检查是关键词是否为空！");
    EXPECT_EQ(messages[0].title, "信息：");
    EXPECT_EQ(messages[0].buttons, kMessageOk);
    EXPECT_EQ(s.window->FlagCaption(), "未结束");
    EXPECT_EQ(s.table.RowCount(), 0);
    EXPECT_FALSE(s.runner->Running());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(s.sim.RequestLog().empty());
    EXPECT_TRUE(s.window->FeedbackCalls().empty());
}

TEST_F(PageJobs, ClearWhileJobsRunLeavesTheTableEmptyAndTheNextPressStartsAtRowZero) {
    s.sim.SetLatencyMs(sim::Endpoint::Search, 300);
    s.window->SetKeyword("abc");
    s.window->SetChoices(1, 1, 3);
    Press();
    s.window->OnUi([&] { s.table.DeleteAllRows(); });
    EXPECT_EQ(s.table.RowCount(), 0);
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_EQ(s.table.RowCount(), 0);
    EXPECT_EQ(s.window->FeedbackCalls(), std::vector<int>{1});

    s.sim.SetLatencyMs(sim::Endpoint::Search, 0);
    Press();
    ASSERT_TRUE(s.window->WaitFor([&] { return s.window->FeedbackCalls().size() == 2; }));
    ASSERT_TRUE(s.WaitForCompletion());
    ExpectPressRows(s.table, s.sim, "abc", 0, 1, 1, 3);
}

TEST_F(PageJobs, BlockedMarketplaceLeavesRowsEmptyAndStillHandsOver) {
    TestClock clock(TestClock::Mode::Automatic);
    s.sim.SetBlocked(true);
    s.window->SetKeyword("abc");
    s.window->SetChoices(2, 1, 3);
    Press();
    ASSERT_TRUE(s.WaitForCompletion());
    // Three fetches a page: the first and two more after 1 s and 2 s.
    EXPECT_EQ(s.Requests("/search").size(), 9u);
    const auto waits = clock.Waits();
    EXPECT_EQ(std::count(waits.begin(), waits.end(), std::chrono::milliseconds(1000)), 3);
    EXPECT_EQ(std::count(waits.begin(), waits.end(), std::chrono::milliseconds(2000)), 3);
    for (const ItemRow& row : s.table.Snapshot())
        EXPECT_EQ(row, ItemRow{});
    EXPECT_EQ(s.window->FeedbackCalls(), std::vector<int>{1});
    EXPECT_EQ(s.window->MessageCount(NoItemsText()), 1);
    EXPECT_EQ(s.window->MessageCount(CompletionText()), 0);
}

TEST_F(PageJobs, CloseDuringTheRetryPauseEndsTheJobsPromptly) {
    TestClock clock;
    const SystemTime start = clock.Now();
    s.sim.SetBlocked(true);
    s.window->SetKeyword("abc");
    s.window->SetChoices(1, 1, 3);
    Press();
    // Every page job fetched once and now pauses for its retry.
    ASSERT_TRUE(clock.WaitForPendingWaits(3));
    EXPECT_EQ(s.Requests("/search").size(), 3u);
    // The close, not the clock, ends the pauses: the clock never moved.
    s.Close();
    EXPECT_EQ(s.runner->PageJobsRunning(), 0);
    EXPECT_EQ(clock.Now(), start);
    EXPECT_EQ(s.Requests("/search").size(), 3u);
    EXPECT_TRUE(s.window->FeedbackCalls().empty());
    EXPECT_TRUE(s.window->Messages().empty());
}

TEST_F(PageJobs, KeywordReachesTheServerPercentEncodedByteByByteAsGbk) {
    // "%", "&", a blank and two Chinese characters (GBK D6 D0 CE C4).
    s.window->SetKeyword("a%b&c d中文");
    s.window->SetChoices(1, 2, 1);
    Press();
    ASSERT_TRUE(s.WaitForCompletion());
    const auto requests = s.Requests("/search");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].query,
              "&promote=0&sort=sale-desc&tab=all&q=%61%25%62%26%63%20%64%D6%D0%CE%C4"
              "&apassall=1&s=0");
}

TEST_F(PageJobs, AnnouncementOfAnEarlierPressLeavesTheFlagToTheNewerPress) {
    s.window->SetKeyword("abc");
    s.window->SetChoices(1, 1, 1);
    s.window->HoldMessages();
    Press();
    ASSERT_TRUE(s.window->WaitForMessages(CompletionText(), 1));
    // A new press while the first completion message is still open.
    s.sim.SetLatencyMs(sim::Endpoint::Search, 300);
    Press();
    s.window->ReleaseMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(s.window->FlagCaption(), "未结束");
    EXPECT_TRUE(s.runner->Running());
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_EQ(s.window->MessageCount(CompletionText()), 2);
    const std::vector<std::string> history = {"未结束", "未结束", "已结束"};
    EXPECT_EQ(s.window->FlagHistory(), history);
}

TEST_F(PageJobs, PressRefusedForAnEmptyKeywordLeavesTheFlagToTheFinishedWork) {
    s.window->SetKeyword("abc");
    s.window->SetChoices(1, 1, 1);
    s.window->HoldMessages();
    Press();
    ASSERT_TRUE(s.window->WaitForMessages(CompletionText(), 1));
    // While the completion message is open the seller empties the box and
    // presses again: that press starts nothing, so once the message is
    // closed the finished work still sets "已结束".
    s.window->SetKeyword("");
    std::thread refused([&] { Press(); });
    ASSERT_TRUE(s.window->WaitForMessages("请检查是关键词是否为空！", 1));
    EXPECT_EQ(s.window->FlagCaption(), "未结束");
    s.window->ReleaseMessages();
    refused.join();
    EXPECT_TRUE(s.window->WaitForFlag("已结束", std::chrono::seconds(5)));
    EXPECT_EQ(s.table.RowCount(), 48);
}

// While the collect handler runs (at its first step, setting 标签1 to
// "未结束"), the earlier press's work ends on its own thread: its completion
// message is shown before the handler has started its jobs.
class EndWorkDuringPressWindow : public FakeWindow {
  public:
    std::atomic<bool> armed{false};
    void StateChanged(PressState state) override {
        FakeWindow::StateChanged(state);
        if (state == PressState::Unfinished && armed.exchange(false)) {
            ReleaseMessages();
            WaitForMessages(CompletionText(), 1);
        }
    }
};

TEST(PressRace, EarlierWorkEndingDuringAPressNeverMarksThePressFinished) {
    sim::SimMarketplace sim;
    ASSERT_TRUE(sim.Start());
    auto window = std::make_shared<EndWorkDuringPressWindow>();
    ItemTable table;
    LoginCookie cookie;
    PressRunner runner(table, AllAt(sim.BaseUrl()), cookie);
    runner.AddListener(window.get());
    window->SetKeyword("abc");
    window->SetChoices(1, 1, 1);
    // The earlier press's work ends while its message is held, so its last
    // unit is still outstanding when the next press begins.
    window->HoldMessages();
    window->OnUi([&] { runner.Press(window->Request()); });
    ASSERT_TRUE(window->WaitFor([&] { return window->Messages().size() == 1; }));
    sim.SetLatencyMs(sim::Endpoint::Search, 500);
    window->armed = true;
    window->OnUi([&] { runner.Press(window->Request()); });
    // The earlier work announced its end, but the press's page job still runs.
    EXPECT_EQ(window->MessageCount(CompletionText()), 1);
    EXPECT_TRUE(runner.Running());
    EXPECT_FALSE(runner.Finished());
    EXPECT_TRUE(window->WaitForFlag("未结束"));

    EXPECT_TRUE(window->WaitForMessages(CompletionText(), 2));
    EXPECT_TRUE(window->WaitForFlag("已结束"));
    window->SetClosing();
    runner.Close();
}

TEST_F(PageJobs, OverlappingPressesAnnounceOnceAndCountTheItemsOfEither) {
    s.window->SetKeyword("abc");
    s.window->SetChoices(1, 1, 1);
    s.sim.SetLatencyMs(sim::Endpoint::Search, 200);
    Press();
    ASSERT_TRUE(s.window->WaitFor([&] { return s.Requests("/search").size() == 1; }));
    // The second press finds nothing, the first does: one announcement of
    // completion for the work of both. Its retry pauses pass at once.
    TestClock clock(TestClock::Mode::Automatic);
    s.sim.SetBlocked(true);
    Press();
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_EQ(s.Requests("/search").size(), 4u);
    EXPECT_EQ(s.window->MessageCount(CompletionText()), 1);
    EXPECT_EQ(s.window->MessageCount(NoItemsText()), 0);
    EXPECT_EQ(s.window->FeedbackCalls(), (std::vector<int>{1, 1}));
}

TEST_F(PageJobs, HandOverComesOnceEveryPageOfThePressIsWritten) {
    s.sim.SetLatencyMs(sim::Endpoint::Search, 100);
    s.window->SetKeyword("abc");
    s.window->SetChoices(1, 1, 3);
    bool allWritten = false;
    s.window->SetFeedbackHandler([&](int) {
        // Each page's first row is written when the handler runs.
        const ItemTable& t = s.table;
        allWritten = !t.Cell(0, kColItemId).empty() && !t.Cell(48, kColItemId).empty() &&
                     !t.Cell(92, kColItemId).empty();
    });
    Press();
    // The combo box changed while the jobs run changes nothing.
    s.window->SetPages(1);
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_TRUE(allWritten);
    EXPECT_EQ(s.window->FeedbackCalls(), std::vector<int>{1});
}

}  // namespace
}  // namespace dp::tests
