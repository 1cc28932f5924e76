// Rule updates checked by the real rule reader, into a rule book: variants of
// the built-in classic rule as the version host would serve them.
#include "update/RuleBookUpdate.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "rules/BuiltInRuleTexts.h"
#include "sim/SimMarketplace.h"
#include "sim/SimRulesIndex.h"
#include "support/TempFolder.h"
#include "text/MessageLanguage.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

// Gives an empty string when no built-in rule is named classic.
std::string ClassicText() {
    for (const BuiltInRuleText& text : BuiltInRuleTexts()) {
        if (std::string_view(text.name) == "classic")
            return std::string(text.json);
    }
    return {};
}

// The classic rule with `from` replaced by `to` (the first time it occurs),
// dated `date`.
std::string Classic(const std::string& date, const std::string& from = "",
                    const std::string& to = "") {
    std::string text = ClassicText();
    // The 20 characters replaced are the whole date field with its quotes, as spaced in the
    // built-in text, so any date of the same form fits.
    text.replace(text.find("\"date\": \"2026-12-14\""), 20, "\"date\": \"" + date + "\"");
    if (!from.empty()) {
        const size_t at = text.find(from);
        // A `from` that is not found is reported as a failure and leaves the text as it is,
        // instead of replacing at npos.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    return text;
}

class RuleBookUpdateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Refusal lines are matched as English text; TearDown puts the language back.
        SetMessageLanguage(MessageLanguage::English);
        ASSERT_TRUE(m_market.Start());
        m_data = NewTempFolder("dp-rulebook-");
        m_request.versionHost = m_market.BaseUrl();
        // Asking for the simulator adds the key the simulated index signs with, so published
        // indexes are taken.
        m_request.trust = DefaultRulesTrust(true);
        m_request.dataFolder = m_data;
    }
    void TearDown() override {
        SetMessageLanguage(MessageLanguage::Chinese);
        fs::remove_all(m_data);
    }

    sim::SimMarketplace m_market;
    // Declared after m_market because its initializer uses it, and members are built in
    // declaration order.
    sim::SimRulesIndex m_index{m_market};
    fs::path m_data;
    RulesUpdateRequest m_request;
    RuleBook m_book;
};

TEST_F(RuleBookUpdateTest, ANewerRuleTakesItsPlaceInTheBookAtOnceAndRollsBack) {
    // A fresh book starts with the built-in classic rule active.
    ASSERT_EQ(m_book.Active()->Label(), "classic 2026-12-14");
    m_index.Publish({{"classic", "2026-12-20", Classic("2026-12-20")}});
    const RulesUpdateOutcome outcome = UpdateRuleBook(m_book, m_request);
    EXPECT_EQ(outcome.state, RulesUpdateOutcome::State::Updated) << outcome.error;
    EXPECT_EQ(m_book.Active()->Label(), "classic 2026-12-20");

    // The next start finds it installed; a book of the built-in rules only
    // takes it in.
    RuleBook next;
    // An empty list means the installed rules were added with nothing reported.
    EXPECT_TRUE(AddInstalledRules(next, m_data).empty());
    EXPECT_EQ(next.Find("classic")->Date(), "2026-12-20");

    const RuleRollback back = RollBackRules(next, m_data);
    EXPECT_TRUE(back.ok);
    EXPECT_EQ(back.lines,
              (std::vector<std::string>{"rule removed: classic", "page rule: classic 2026-12-14"}));
    EXPECT_EQ(next.Active()->Label(), "classic 2026-12-14");
    EXPECT_EQ(RememberedRuleName(m_data), "classic");
    // A second rollback has nothing left to undo.
    EXPECT_FALSE(RollBackRules(next, m_data).ok);
}

TEST_F(RuleBookUpdateTest, RulesTheReaderRefusesAreNotInstalled) {
    // Each variant breaks one thing: an expectation in its own case, a pattern that backtracks
    // without end, a match limit above the program's, a date other than the index's, and JSON cut
    // short.
    const struct {
        const char* name;
        std::string json;
        const char* line;
    } cases[] = {
        {"fails its own case",
         Classic("2026-12-20", "\"title\": \"夏季 连衣裙\"", "\"title\": \"x\""),
         "its case \"payments page, two items\" fails"},
        {"a pattern that runs away",
         Classic("2026-12-20", "(?<count>\\\\d*)人付款", "(?<count>(?:[\\\\S\\\\s]+)+)Z人付款"),
         "fails"},
        {"limits beyond the program's",
         Classic("2026-12-20", "\"matchLimit\": 10000000", "\"matchLimit\": 4000000000"),
         "above the program's limit"},
        {"another date than the index's", Classic("2026-12-21"), "not the index's"},
        {"not JSON", "{\"name\": \"classic\"", "cannot be read"},
    };
    for (const auto& c : cases) {
        m_index.Publish({{"classic", "2026-12-20", c.json}});
        const RulesUpdateOutcome outcome = UpdateRuleBook(m_book, m_request);
        // A refused rule does not make the update itself fail: the state stays UpToDate and the
        // reason goes into refusals.
        EXPECT_EQ(outcome.state, RulesUpdateOutcome::State::UpToDate) << c.name;
        ASSERT_EQ(outcome.refusals.size(), 1u) << c.name;
        // rfind with start 0 is a starts-with test: it returns 0 only when the line begins with
        // that prefix.
        EXPECT_EQ(outcome.refusals[0].rfind("rule classic 2026-12-20 refused: ", 0), 0u)
            << outcome.refusals[0];
        EXPECT_NE(outcome.refusals[0].find(c.line), std::string::npos)
            << c.name << ": " << outcome.refusals[0];
        EXPECT_EQ(m_book.Active()->Label(), "classic 2026-12-14") << c.name;
        // Nothing was written to the rule folder, so the next start has no copy of the refused
        // rule either.
        EXPECT_FALSE(RuleFolder(RuleFolder::In(m_data)).ReadInstalled("classic")) << c.name;
    }
}

}  // namespace
}  // namespace dp::tests
