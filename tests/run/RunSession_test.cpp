// One keyword run in the core: the session hands back in memory what the
// marketplace served (rows, counts, the collection for the history) and the
// exit code that belongs to it, a block with its kind.
#include <gtest/gtest.h>

#include "run/RunExitCodes.h"
#include "run/RunSession.h"
#include "sim/SimMarketplace.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

class RunSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start());
        endpoints.searchHost = sim.BaseUrl();
        endpoints.serviceAHost = sim.BaseUrl();
        endpoints.serviceBHost = sim.BaseUrl();
    }
    void TearDown() override { sim.Stop(); }

    sim::SimMarketplace sim;
    Endpoints endpoints;
};

TEST_F(RunSessionTest, AKeywordComesBackInMemory) {
    RunSession session(endpoints, {}, true);
    const KeywordResult first = session.Collect({"连衣裙", 1, 1, 1}, true, nullptr);
    const auto served = sim.SearchItems("连衣裙", 1, 1, 0);
    ASSERT_EQ(first.rows.size(), served.size());
    for (size_t i = 0; i < served.size(); ++i)
        EXPECT_EQ(first.rows[i].cells[kColItemId], served[i].id) << i;
    EXPECT_EQ(first.counts.items, static_cast<int>(served.size()));
    EXPECT_EQ(first.counts.delistTimes, first.counts.items);
    ASSERT_TRUE(first.collection);
    EXPECT_EQ(first.collection->info.keyword, "连衣裙");
    EXPECT_EQ(first.collection->items.size(), served.size());
    EXPECT_EQ(first.ExitCode(), kExitDone);
    EXPECT_EQ(first.BlockKind(), PageOutcome::Normal);

    // A second keyword kept after the first: the session's rows hold both.
    const KeywordResult second = session.Collect({"围巾", 1, 1, 1}, true, nullptr);
    EXPECT_GE(second.firstRow, static_cast<int>(first.rows.size()));
    EXPECT_EQ(session.RowsFrom(0).size(), first.rows.size() + second.rows.size());
    EXPECT_EQ(session.PressTimes().size(), 2u);
}

TEST_F(RunSessionTest, ABlockIsToldByItsKindWithItsExitCode) {
    const struct {
        sim::Answer answer;
        PageOutcome kind;
    } cases[] = {
        {sim::Answer::LoginRedirect, PageOutcome::Login},
        {sim::Answer::Verification, PageOutcome::Verification},
        {sim::Answer::Forbidden, PageOutcome::Refused},
    };
    for (const auto& c : cases) {
        sim.SetAnswer(sim::Endpoint::Search, c.answer);
        RunSession session(endpoints, {}, false);
        const KeywordResult result = session.Collect({"连衣裙", 1, 1, 1}, false, nullptr);
        EXPECT_TRUE(result.blocked);
        EXPECT_EQ(result.BlockKind(), c.kind);
        EXPECT_EQ(result.ExitCode(), kExitBlocked);
        EXPECT_FALSE(result.collection);
    }
}

TEST_F(RunSessionTest, ACancelBeforeTheKeywordEndsItStopped) {
    RunSession session(endpoints, {}, true);
    session.Cancel();
    const KeywordResult result = session.Collect({"连衣裙", 1, 1, 1}, false, nullptr);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.ExitCode(), kExitInterrupted);
    EXPECT_TRUE(session.LookUpOwnItems({{"600000000001"}}).stopped);
    session.Close();
    EXPECT_EQ(session.ThreadsLeft(), 0);
}

}  // namespace
}  // namespace dp::tests
