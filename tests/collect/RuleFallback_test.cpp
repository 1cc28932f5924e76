// A page the active rule reads as changed is read by the other rules of the
// book: on the same answer when their request is the same, on a fresh one
// of their own when it differs. None reads it: "页面结构已变化" stays.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "collect/TokenJar.h"
#include "press/WorkOutcome.h"
#include "rules/RuleBook.h"
#include "sim/SimApi.h"
#include "support/SimSession.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

std::shared_ptr<const PageRule> V2Rule() {
    std::ifstream in(std::string(DP_RULES_TEST_DIR) + "/v2.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return ParseRule(text.str()).rule;
}

class RuleFallback : public testing::Test {
  protected:
    RuleFallback() {
        RuleBook::Shared().Reset();
        TokenJar::Shared().Clear();
        s.window->SetKeyword("连衣裙");
        s.window->SetChoices(1, 2, 2);
    }
    ~RuleFallback() override {
        RuleBook::Shared().Reset();
        TokenJar::Shared().Clear();
    }
    SimSession s;
};

TEST_F(RuleFallback, ANewMarkupStaysChangedUntilARuleReadsIt) {
    s.sim.SetMarkup(sim::Markup::V2);
    s.Press();
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_EQ(s.window->MessageCount(OutcomeTitle(PageOutcome::MarkupChanged) + "\n" +
                                     OutcomeHint(PageOutcome::MarkupChanged)),
              1)
        << s.window->Messages().back().text;
    EXPECT_EQ(s.table.RowCount(), 0);
    EXPECT_EQ(RuleBook::Shared().Active()->Name(), "classic");
    // h5api asked the API once a page, and found none.
    EXPECT_EQ(s.Requests(sim::kApiPath).size(), 2u);

    // An updated rule in the book: it reads the very answer classic could not.
    auto v2 = V2Rule();
    ASSERT_TRUE(v2);
    RuleBook::Shared().Add(v2);
    s.sim.ClearRequestLog();
    s.Press();
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_EQ(RuleBook::Shared().Active()->Name(), "v2");
    EXPECT_EQ(s.Requests("/search").size(), 2u);
    const auto items = s.sim.SearchItems("连衣裙", 1, 2, 0);
    ASSERT_GE(s.table.RowCount(), 44);
    EXPECT_EQ(s.table.Row(0)[kColItemId], items[0].id);
    EXPECT_EQ(s.table.Row(0)[kColTitle], items[0].title);
    EXPECT_EQ(s.table.Row(0)[kColCount], items[0].count);
    EXPECT_NE(s.window->Messages().back().text.find(RuleSwitchLine("v2 2026-12-28")),
              std::string::npos)
        << s.window->Messages().back().text;
}

}  // namespace
}  // namespace dp::tests
