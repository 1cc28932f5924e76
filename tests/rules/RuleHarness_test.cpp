// Every built-in rule reads, and passes each of its own cases; the harness
// tells a failing case by its difference.
#include <gtest/gtest.h>

#include <string>

#include "rules/PageRule.h"
#include "rules/RuleBook.h"
#include "rules/RuleDefinition.h"

namespace dp {
namespace {

TEST(RuleHarness, BuiltInRulesPassTheirOwnCases) {
    ASSERT_EQ(BuiltInRules().size(), 2u);
    EXPECT_EQ(BuiltInRules()[0]->Name(), "classic");
    EXPECT_EQ(BuiltInRules()[1]->Name(), "h5api");
    for (const auto& rule : BuiltInRules()) {
        SCOPED_TRACE(rule->Label());
        const auto results = RunRuleCases(*rule);
        EXPECT_GE(results.size(), 8u);
        for (const RuleCaseResult& r : results)
            EXPECT_TRUE(r.passed) << r.name << ": " << r.difference;
        EXPECT_TRUE(AllCasesPassed(results));
    }
}

TEST(RuleHarness, AFailingCaseSaysWhatDiffers) {
    auto definition = std::make_shared<RuleDefinition>(BuiltInRule("classic")->Definition());
    // The first case expects two items; make it expect another title.
    definition->cases.front().items.front()[static_cast<size_t>(ItemField::Title)] = "other";
    const PageRule rule(definition);
    const auto results = RunRuleCases(rule);
    ASSERT_FALSE(results.empty());
    EXPECT_FALSE(results.front().passed);
    EXPECT_NE(results.front().difference.find("item 1 title: expected \"other\""),
              std::string::npos)
        << results.front().difference;
    EXPECT_FALSE(AllCasesPassed(results));
    EXPECT_FALSE(AllCasesPassed({}));
}

}  // namespace
}  // namespace dp
