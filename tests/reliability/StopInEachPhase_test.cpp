// The stop button in each phase of the work: every page job and lookup of
// the running presses ends promptly (requests in flight are cancelled, also
// against a silent server), rows written so far stay, rows not yet looked up
// keep their text, the flag reads "已结束" and no message is shown. A press
// after the stop runs normally.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "press/WorkOutcome.h"
#include "support/SimSession.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

using Clock = std::chrono::steady_clock;
using sim::Endpoint;
using sim::Fault;

struct StopPhase {
    const char* name;
    std::function<void(sim::SimMarketplace&)> arrange;
    // True once the work is in the phase to stop.
    std::function<bool(SimSession&)> reached;
    bool rowsWritten;  // the press's pages were in before the stop
};

size_t Requests(SimSession& s, const std::string& path) {
    return s.Requests(path).size();
}

std::vector<StopPhase> Phases() {
    return {
        {"page fetch against a silent marketplace",
         [](sim::SimMarketplace& m) { m.SetFault(Endpoint::Search, Fault::Silent); },
         [](SimSession& s) { return Requests(s, "/search") == 3; }, false},
        {"retry pause after empty pages", [](sim::SimMarketplace& m) { m.SetBlocked(true); },
         [](SimSession& s) { return Requests(s, "/search") == 3; }, false},
        {"lookups against a silent service A",
         [](sim::SimMarketplace& m) { m.SetFault(Endpoint::ServiceA, Fault::Silent); },
         [](SimSession& s) { return Requests(s, "/xjsj/search") >= 1; }, true},
        {"lookups against a silent item page",
         [](sim::SimMarketplace& m) {
             m.SetFault(Endpoint::ServiceA, Fault::NoMarkers);
             m.SetFault(Endpoint::ServiceB, Fault::NoMarkers);
             m.SetFault(Endpoint::ItemPage, Fault::Silent);
         },
         [](SimSession& s) { return s.sim.RequestLog().size() > 3 + 10 * 4; }, true},
    };
}

TEST(StopInEachPhase, EndsTheWorkPromptlyKeepsTheRowsAndShowsNoMessage) {
    for (const StopPhase& phase : Phases()) {
        SCOPED_TRACE(phase.name);
        SimSession s;
        phase.arrange(s.sim);
        s.window->SetKeyword("abc");
        s.window->SetChoices(1, 1, 3);
        s.Press();
        ASSERT_TRUE(s.window->WaitFor([&] { return phase.reached(s); }));

        const auto start = Clock::now();
        EXPECT_TRUE(s.window->OnUi([&] { return s.runner->Stop(); }));
        ASSERT_TRUE(s.window->WaitForFlag("已结束", std::chrono::seconds(5)));
        EXPECT_TRUE(s.window->WaitFor(
            [&] { return s.runner->PageJobsRunning() == 0 && s.runner->LookupsInFlight() == 0; },
            std::chrono::seconds(5)));
        // Generous: the bound the seller is promised is 2 s.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
        EXPECT_FALSE(s.runner->Running());
        EXPECT_TRUE(s.window->Messages().empty());
        const size_t requestsAtStop = s.sim.RequestLog().size();

        const ItemTable& table = s.table;
        ASSERT_EQ(table.RowCount(), 136);
        // Pages that came in stay; no lookup wrote a failure text.
        size_t expectedItems = 0;
        for (int page = 1; phase.rowsWritten && page <= 3; ++page) {
            const size_t listed = s.sim.SearchItems("abc", 1, 1, (page - 1) * 44).size();
            expectedItems += std::min<size_t>(listed, page == 1 ? 48 : 44);
        }
        size_t items = 0;
        for (int r = 0; r < table.RowCount(); ++r) {
            items += table.Cell(r, kColItemId).empty() ? 0 : 1;
            EXPECT_EQ(table.Cell(r, kColDelist), "") << r;
        }
        EXPECT_EQ(items, expectedItems);
        if (!phase.rowsWritten) {
            EXPECT_TRUE(s.window->FeedbackCalls().empty());
        }

        // Later presses run normally.
        s.sim.SetFault(Endpoint::Search, Fault::None);
        s.sim.SetFault(Endpoint::ServiceA, Fault::None);
        s.sim.SetFault(Endpoint::ServiceB, Fault::None);
        s.sim.SetFault(Endpoint::ItemPage, Fault::None);
        s.sim.SetBlocked(false);
        s.window->SetChoices(1, 1, 1);
        s.Press();
        ASSERT_TRUE(s.WaitForCompletion());
        EXPECT_EQ(s.window->MessageCount(CompletionText()), 1);
        EXPECT_FALSE(table.Cell(136, kColDelist).empty());
        EXPECT_GT(s.sim.RequestLog().size(), requestsAtStop);
    }
}

TEST(StopInEachPhase, StopWithNothingRunningDoesNothing) {
    SimSession s;
    EXPECT_FALSE(s.window->OnUi([&] { return s.runner->Stop(); }));
    EXPECT_TRUE(s.window->FlagHistory().empty());
}

}  // namespace
}  // namespace dp::tests
