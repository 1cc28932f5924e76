// Sources that are silent, trickle, refuse or answer too much: a press ends
// with at most three time-outs a lookup source, a search page that timed out
// is not fetched again, and the completion message names what happened. One
// "second" lasts 100 ms here: short enough for three time-outs in a row, long
// enough that a sanitizer build under load still reads the search page in its
// 15 "seconds". The times of the real seconds are measured in bench/lookup
// (figures in bench/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "collect/CollectJob.h"
#include "lookup/DelistLookup.h"
#include "press/WorkOutcome.h"
#include "support/NetTesting.h"
#include "support/SimSession.h"
#include "support/TestClock.h"
#include "table/LookupFailure.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

using sim::Endpoint;
using sim::Fault;

struct ShortSecondSession : SimSession {
    TestClock clock{TestClock::Mode::Automatic};  // the retry pauses pass at once
    ShortSecondSession() { net_testing::SetSecondLength(std::chrono::milliseconds(100)); }
    ~ShortSecondSession() {
        Close();
        net_testing::SetSecondLength(std::chrono::seconds(1));
    }
    ShortSecondSession(const ShortSecondSession&) = delete;
    ShortSecondSession& operator=(const ShortSecondSession&) = delete;

    void PressPages(int pages) {
        window->SetKeyword("连衣裙");
        window->SetChoices(1, 1, pages);
        Press();
    }
    std::string LastMessage() const {
        const auto messages = window->Messages();
        return messages.empty() ? std::string() : messages.back().text;
    }
};

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SlowSources, SilentOrTricklingServicesAreSetAsideAfterThreeTimeOuts) {
    for (const Fault fault : {Fault::Silent, Fault::Trickle}) {
        SCOPED_TRACE(static_cast<int>(fault));
        ShortSecondSession s;
        s.sim.SetFault(Endpoint::ServiceA, fault);
        s.sim.SetFault(Endpoint::ServiceB, fault);
        s.PressPages(1);
        ASSERT_TRUE(s.WaitForCompletion());

        // Three requests a service, one after the other; the item pages
        // give every time.
        EXPECT_EQ(s.Requests(kServiceAPath).size(), 3u);
        EXPECT_EQ(s.Requests(kServiceBPath).size(), 3u);
        ASSERT_EQ(s.table.RowCount(), 48);
        for (const ItemRow& row : s.table.Snapshot()) {
            EXPECT_FALSE(row[kColDelist].empty());
            EXPECT_FALSE(IsLookupFailure(row[kColDelist])) << row[kColDelist];
        }
        const WorkOutcomes done = s.runner->LastOutcomes();
        EXPECT_EQ(done.silentSources[static_cast<size_t>(LookupSource::ServiceA)], 1);
        EXPECT_EQ(done.silentSources[static_cast<size_t>(LookupSource::ServiceB)], 1);
        EXPECT_FALSE(done.AnySourceBlocked());
        const std::string message = s.LastMessage();
        EXPECT_TRUE(Holds(message, "查询服务A：接连三次没有应答")) << message;
        EXPECT_TRUE(Holds(message, "查询服务B：接连三次没有应答")) << message;
        EXPECT_FALSE(Holds(message, "IP")) << message;
    }
}

TEST(SlowSources, TwoTimeOutsInARowKeepTheSourceInUse) {
    ShortSecondSession s;
    // One item's service A is silent (its two attempts time out); the others answer.
    const auto items = s.sim.SearchItems("连衣裙", 1, 1, 0);
    ASSERT_FALSE(items.empty());
    s.sim.SetItemFault(items[0].id, Endpoint::ServiceA, Fault::Silent);
    s.PressPages(1);
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_EQ(s.runner->LastOutcomes().silentSources[static_cast<size_t>(LookupSource::ServiceA)],
              0);
    EXPECT_EQ(s.Requests(kServiceAPath).size(), 49u);
    EXPECT_EQ(s.LastMessage(), CompletionText());
}

// A failed search page, through the whole path: how often it is fetched and
// what the seller reads. Only a really empty page may blame the IP address.
TEST(SlowSources, EachSearchFailureHasItsOwnMessage) {
    const struct {
        Fault fault;
        PageOutcome outcome;
        size_t fetches;  // a page
    } cases[] = {
        {Fault::Refuse, PageOutcome::ConnectionFailed, 3},
        {Fault::Silent, PageOutcome::TimedOut, 1},
        {Fault::Trickle, PageOutcome::TimedOut, 1},
        {Fault::Oversized, PageOutcome::Oversized, 1},
        {Fault::CloseMidAnswer, PageOutcome::Malformed, 3},
        {Fault::NotFound, PageOutcome::Malformed, 3},
        {Fault::EmptyBody, PageOutcome::Empty, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        ShortSecondSession s;
        s.sim.SetFault(Endpoint::Search, c.fault);
        s.PressPages(2);
        ASSERT_TRUE(s.WaitForCompletion());
        EXPECT_EQ(s.Requests("/search").size(), 2 * c.fetches);
        EXPECT_EQ(s.runner->LastOutcomes().Pages(c.outcome), 2);
        const std::string message = s.LastMessage();
        if (c.outcome == PageOutcome::Empty) {
            EXPECT_EQ(message, NoItemsText());
        } else {
            EXPECT_EQ(message, OutcomeTitle(c.outcome) + "\n" + OutcomeHint(c.outcome));
        }
        EXPECT_EQ(Holds(message, "IP"), c.outcome == PageOutcome::Empty) << message;
    }
}

}  // namespace
}  // namespace dp::tests
