// The press runner driven without any window: a fake listener records what
// a window would be told, in order.
#include "press/PressRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "press/WorkOutcome.h"
#include "support/SimSession.h"
#include "support/TestClock.h"
#include "support/ThreadCount.h"
#include "text/Clock.h"
#include "text/Cp936.h"
#include "text/Number.h"

namespace dp::tests {
namespace {

using sim::Endpoint;
using sim::Fault;

// Threads of the process, by /proc/self/task, whose names say they are the
// program's own (page jobs and the pools); the sanitizers start threads of
// their own at moments of their choosing.
int ProgramThreads() {
    return ThreadsNamed("dp-");
}

// The events without the row-by-row ones, whose interleaving is the workers'.
std::vector<std::string> Milestones(const FakeWindow& window) {
    std::vector<std::string> out;
    for (const std::string& e : window.Events()) {
        if (e.rfind("page ", 0) != 0)
            out.push_back(e);
    }
    return out;
}

TEST(PressRunner, NormalPressReportsItsStepsInOrder) {
    SimSession s;
    s.window->SetKeyword("abc");
    s.window->SetChoices(1, 1, 2);
    ASSERT_EQ(s.Press(), PressRunner::PressResult::Started);
    ASSERT_TRUE(s.WaitForCompletion());
    const std::vector<std::string> events = s.window->Events();
    // Both pages came in before the lookups began, and nothing after 已结束.
    const std::vector<std::string> expected = {"未结束", "started 1 92", "lookups 92",
                                               "completed " + CompletionText(), "已结束"};
    EXPECT_EQ(Milestones(*s.window), expected);
    int pages = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].rfind("page ", 0) == 0) {
            ++pages;
            EXPECT_LT(i, static_cast<size_t>(std::find(events.begin(), events.end(), "lookups 92") -
                                             events.begin()));
        }
    }
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(s.runner->Finished());
    EXPECT_EQ(s.runner->Progress().lookupsFound, 92);
}

TEST(PressRunner, BlockedPressReportsEachBlockedPageAndNoLookups) {
    TestClock clock(TestClock::Mode::Automatic);
    SimSession s;
    s.sim.SetAnswer(Endpoint::Search, sim::Answer::LoginRedirect);
    s.window->SetKeyword("abc");
    s.window->SetChoices(1, 1, 2);
    s.Press();
    ASSERT_TRUE(s.WaitForCompletion());
    std::vector<std::string> events = s.window->Events();
    ASSERT_EQ(events.size(), 9u);
    // The two pages end in either order, each written (no rows) then blocked.
    std::vector<std::string> pages(events.begin() + 2, events.begin() + 6);
    std::sort(pages.begin(), pages.end());
    const std::string login = std::to_string(static_cast<int>(PageOutcome::Login));
    EXPECT_EQ(pages, (std::vector<std::string>{"blocked 1", "blocked 2", "page 1 " + login + " 0",
                                               "page 2 " + login + " 0"}));
    EXPECT_EQ(events[0], "未结束");
    EXPECT_EQ(events[1], "started 1 92");
    EXPECT_EQ(events[6], "lookups 0");
    EXPECT_EQ(events[7].rfind("completed " + OutcomeTitle(PageOutcome::Login), 0), 0u);
    EXPECT_EQ(events[8], "已结束");
    EXPECT_EQ(s.runner->LastOutcomes().Pages(PageOutcome::Login), 2);
}

// The moments of a press at which a stop or a close comes: the marketplace
// is arranged so that the press stays in the phase until then.
struct WorkPhase {
    const char* name;
    std::function<void(sim::SimMarketplace&)> arrange;
    std::function<bool(SimSession&)> reached;
    bool working;  // work still runs (not only its message waits)
};

std::vector<WorkPhase> WorkPhases() {
    return {
        {"page jobs", [](sim::SimMarketplace& m) { m.SetFault(Endpoint::Search, Fault::Silent); },
         [](SimSession& s) { return s.Requests("/search").size() == 3; }, true},
        // The first request to a source goes alone, so one is out.
        {"lookups", [](sim::SimMarketplace& m) { m.SetFault(Endpoint::ServiceA, Fault::Silent); },
         [](SimSession& s) { return !s.Requests("/xjsj/search").empty(); }, true},
        {"completion message open", [](sim::SimMarketplace&) {},
         [](SimSession& s) { return s.window->Messages().size() == 1; }, false},
    };
}

// A stop in each phase: the work ends, the listener hears "stopped" and then
// 已结束, never a completion message; the runner's threads have all ended.
TEST(PressRunner, StopInEachPhaseEndsWithStoppedAndNoMessage) {
    for (const WorkPhase& phase : WorkPhases()) {
        if (!phase.working)
            continue;
        SCOPED_TRACE(phase.name);
        const int before = ProgramThreads();
        {
            SimSession s;
            phase.arrange(s.sim);
            s.window->SetKeyword("abc");
            s.window->SetChoices(1, 1, 3);
            s.Press();
            ASSERT_TRUE(s.window->WaitFor([&] { return phase.reached(s); }));
            EXPECT_TRUE(s.window->OnUi([&] { return s.runner->Stop(); }));
            ASSERT_TRUE(s.window->WaitForFlag("已结束"));
            const std::vector<std::string> events = s.window->Events();
            ASSERT_GE(events.size(), 2u);
            EXPECT_EQ(events[events.size() - 2], "stopped");
            EXPECT_EQ(events.back(), "已结束");
            EXPECT_TRUE(s.window->Messages().empty());
            EXPECT_FALSE(s.runner->Running());
            EXPECT_TRUE(s.window->WaitFor([&] { return s.runner->PageJobsRunning() == 0; }));
        }
        // The runner went with the session and took every thread with it.
        EXPECT_EQ(ProgramThreads(), before);
    }
}

TEST(PressRunner, CloseInEachPhaseEndsEveryThreadWithoutAnotherEvent) {
    for (const WorkPhase& phase : WorkPhases()) {
        SCOPED_TRACE(phase.name);
        const int before = ProgramThreads();
        SimSession s;
        phase.arrange(s.sim);
        s.window->HoldMessages();
        s.window->SetKeyword("abc");
        s.window->SetChoices(1, 1, 3);
        s.Press();
        ASSERT_TRUE(s.window->WaitFor([&] { return phase.reached(s); }));
        const size_t eventsAtClose = s.window->Events().size();
        EXPECT_GT(ProgramThreads(), before);
        s.Close();
        // Joined: nothing of the runner runs once Close returns.
        EXPECT_EQ(ProgramThreads(), before);
        EXPECT_EQ(s.window->Events().size(), eventsAtClose);
        EXPECT_FALSE(s.runner->Finished());
        EXPECT_EQ(s.runner->Press(s.window->Request()), PressRunner::PressResult::Closed);
    }
}

TEST(PressRunner, ThreadsOfAPressEndWithTheRunner) {
    const int before = ProgramThreads();
    {
        SimSession s;
        s.window->SetKeyword("abc");
        s.window->SetChoices(1, 1, 3);
        s.Press();
        ASSERT_TRUE(s.WaitForCompletion());
        // Page jobs are over; the lookup pool keeps its idle workers.
        EXPECT_EQ(s.runner->PageJobsRunning(), 0);
    }
    EXPECT_EQ(ProgramThreads(), before);
}

// The lookup phase on its own: given rows only, through the same sources,
// progress and completion.
TEST(PressRunner, LookupOnlyPressLooksUpTheGivenRowsAndCompletes) {
    SimSession s;
    const auto items = s.sim.SearchItems("abc", 1, 1, 0);
    std::vector<RowId> ids = s.table.AppendEmptyRows(3);
    for (size_t i = 0; i < ids.size(); ++i) {
        s.table.SetCellById(ids[i], kColAddress, items.at(i).address);
        s.table.SetCellById(ids[i], kColItemId, items.at(i).id);
    }
    EXPECT_TRUE(s.window->OnUi([&] { return s.runner->LookUp({ids[0], ids[2]}); }));
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_FALSE(s.table.CellById(ids[0], kColDelist).empty());
    EXPECT_TRUE(s.table.CellById(ids[1], kColDelist).empty());
    EXPECT_FALSE(s.table.CellById(ids[2], kColDelist).empty());
    EXPECT_EQ(s.Requests("/search").size(), 0u);
    const std::vector<std::string> expected = {"未结束", "lookups 2",
                                               "completed " + CompletionText(), "已结束"};
    EXPECT_EQ(Milestones(*s.window), expected);
    EXPECT_EQ(s.runner->Progress().lookupsDone, 2);
}

TEST(PressRunner, EmptyKeywordIsRefusedAfterTheStateTurnsUnfinished) {
    SimSession s;
    s.window->OnUi([&] { s.runner->RowsArrivedComplete(); });
    EXPECT_TRUE(s.runner->Finished());
    s.window->SetKeyword("");
    EXPECT_EQ(s.window->OnUi([&] { return s.runner->Press(s.window->Request()); }),
              PressRunner::PressResult::EmptyKeyword);
    EXPECT_FALSE(s.runner->Finished());
    EXPECT_EQ(s.window->Events(), (std::vector<std::string>{"已结束", "未结束"}));
    EXPECT_EQ(s.table.RowCount(), 0);
}

// A page the marketplace blocked, or whose markup the program cannot read,
// gives its reserved rows back when its job ends; a page that found nothing
// keeps them, as a short page does.
TEST(PressRunner, BlockedOrChangedPageGivesItsRowsBack) {
    const struct {
        const char* name;
        sim::Answer answer;
        int rowsLeft;
    } cases[] = {
        {"login", sim::Answer::LoginRedirect, 0},   {"verification", sim::Answer::Verification, 0},
        {"403", sim::Answer::Forbidden, 0},         {"429", sim::Answer::TooManyRequests, 0},
        {"503", sim::Answer::Unavailable, 0},       {"changed", sim::Answer::ChangedMarkup, 0},
        {"no results", sim::Answer::NoResults, 92},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestClock clock(TestClock::Mode::Automatic);
        SimSession s;
        s.sim.SetAnswer(Endpoint::Search, c.answer);
        s.window->SetKeyword("abc");
        s.window->SetChoices(1, 1, 2);
        s.Press();
        ASSERT_TRUE(s.WaitForCompletion());
        EXPECT_EQ(s.table.RowCount(), c.rowsLeft);
    }
}

// One press blocked, one not: the other press's rows stay whole, in their
// order, with the numbers their pages wrote.
TEST(PressRunner, BlockedPressLeavesTheOtherPressRowsWhole) {
    for (const bool blockedFirst : {true, false}) {
        SCOPED_TRACE(blockedFirst ? "blocked first" : "blocked second");
        SimSession s;
        s.sim.SetKeywordAnswer("blocked", sim::Answer::Verification);
        s.window->SetChoices(1, 1, 2);
        for (const char* keyword : blockedFirst ? std::vector<const char*>{"blocked", "good"}
                                                : std::vector<const char*>{"good", "blocked"}) {
            s.window->SetKeyword(keyword);
            s.Press();
        }
        ASSERT_TRUE(s.WaitForCompletion());
        const std::vector<TableRow> rows = s.table.Rows();
        ASSERT_EQ(rows.size(), 92u);
        // The numbers count on from the rows the table held at the press: each
        // of the blocked press's pages gives its run back when its job ends, so
        // its 48 and 44 rows may both, either or neither be there yet.
        const int64_t firstNumber = TextToInteger(rows[0].cells[kColNumber]);
        const std::vector<int64_t> possible = blockedFirst
                                                  ? std::vector<int64_t>{1, 1 + 44, 1 + 48, 1 + 92}
                                                  : std::vector<int64_t>{1};
        EXPECT_NE(std::find(possible.begin(), possible.end(), firstNumber), possible.end())
            << firstNumber;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].origin.keyword, "good");
            EXPECT_EQ(rows[i].cells[kColNumber], std::to_string(firstNumber + i));
            EXPECT_FALSE(rows[i].cells[kColItemId].empty());
            if (i > 0) {
                EXPECT_EQ(rows[i].id, rows[i - 1].id + 1);
            }
        }
    }
}

// One page of a press blocked, the other not: only the blocked page's run
// goes; the other page's rows keep their places and cells.
TEST(PressRunner, BlockedPageOfAPressGivesBackOnlyItsRun) {
    TestClock clock(TestClock::Mode::Automatic);
    SimSession s;
    s.sim.SetAnswer(Endpoint::Search, sim::Answer::Forbidden, 1);
    s.window->SetKeyword("abc");
    s.window->SetChoices(1, 1, 2);
    s.Press();
    ASSERT_TRUE(s.WaitForCompletion());
    const std::vector<std::string> events = s.window->Events();
    const bool firstBlocked = std::count(events.begin(), events.end(), "blocked 1") == 1;
    ASSERT_NE(firstBlocked, std::count(events.begin(), events.end(), "blocked 2") == 1);
    const int keptPage = firstBlocked ? 2 : 1;
    const std::vector<TableRow> rows = s.table.Rows();
    ASSERT_EQ(static_cast<int>(rows.size()), PageRunLength(1, 1, keptPage));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].cells[kColPage], std::to_string(keptPage));
        EXPECT_EQ(rows[i].cells[kColNumber],
                  std::to_string(PageOffset(1, 1, keptPage) + static_cast<int>(i) + 1));
    }
}

}  // namespace
}  // namespace dp::tests
