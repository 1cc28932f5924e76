// A batch run whose search pages change markup, against the simulated
// marketplace as search and version host: the page job fetches the newer
// signed rule and reads the page with it, the next keyword reads with it
// at once, a tampered index changes nothing, and a page no rule reads is
// kept for the maker without the seller's cookie values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BatchTestSupport.h"
#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "cli/HostOptions.h"
#include "collect/TokenJar.h"
#include "rules/RuleBook.h"
#include "sim/SimMarketplace.h"
#include "sim/SimRulesIndex.h"
#include "text/Cp936.h"
#include "update/SearchDiagnostics.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;
using batch::BatchPlan;
using batch::BatchProgress;
using batch::BatchRunner;
using batch::KeywordOutcome;

// Reads v2.json whole, in binary mode, and pairs it with the name "v2" and a date; the tests later
// look for that name and date together as the rule's label, "v2 2026-12-28".
sim::SimRule V2Rule() {
    std::ifstream in(std::string(DP_RULES_TEST_DIR) + "/v2.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return {"v2", "2026-12-28", text.str()};
}

// The seller's cookie: its value must never reach a diagnostics file.
constexpr const char* kCookie = "cookie2=Zq7SecretValue41; _tb_token_=Tok9Hidden";

class RuleUpdateRun : public ::testing::Test {
  protected:
    // The shared RuleBook and TokenJar are process-wide, so they are reset first; otherwise a rule
    // or token from an earlier test would carry over. The simulated marketplace then serves V2
    // markup, which the built-in classic rule does not read: the tampered-index test keeps classic
    // and collects 0 items.
    void SetUp() override {
        RuleBook::Shared().Reset();
        TokenJar::Shared().Clear();
        ASSERT_TRUE(m_market.Start());
        m_market.SetMarkup(sim::Markup::V2);
        const std::string base = m_market.BaseUrl();
        // One server plays search, service A and version host, so the rules index and rule files
        // come from the same request log that Requests() counts.
        m_plan.endpoints.searchHost = base;
        m_plan.endpoints.serviceAHost = base;
        m_plan.endpoints.versionHost = base;
        m_plan.outDir = m_folder.Path() / "out";
        m_plan.dataDir = m_folder.Path() / "data";
        m_plan.useStore = false;
        // One page per keyword, so a restarted run with one keyword makes exactly one "/search"
        // request.
        m_plan.pages = 1;
        m_plan.cookie = kCookie;
        m_plan.keywords = {"连衣裙"};
        // The key is given as --trust-rules-key gives it.
        const fs::path key = m_folder.Path() / "maintainer.pub";
        std::ofstream(key) << m_maintainer.PublicKeyFile();
        cli::HostChoice hosts;
        // AddTrustRulesKey and RulesTrustOf return an error text, or nothing on success, as the
        // TrustRulesKeyOption test shows. Asserting no error means m_plan.rulesTrust now trusts
        // the maintainer's key.
        ASSERT_FALSE(cli::AddTrustRulesKey(hosts, key.string()));
        ASSERT_FALSE(cli::RulesTrustOf(hosts, m_plan.rulesTrust));
    }
    // The singletons outlive the fixture, so they are reset again here as well as in SetUp.
    void TearDown() override {
        m_market.Stop();
        RuleBook::Shared().Reset();
        TokenJar::Shared().Clear();
    }

    // One run, as the batch command starts it.
    int Run() {
        // ApplyRuleChoice runs before each run, as the batch command runs it, and picks the page
        // rule from the endpoints and the data folder. Any error text it returns fails the test
        // here.
        EXPECT_FALSE(cli::ApplyRuleChoice(m_plan.endpoints, m_plan.dataDir));
        BatchProgress progress(m_log.File(), false);
        BatchRunner runner(m_plan, progress);
        const int code = runner.Run();
        // Outcomes are copied out before the runner is destroyed. ThreadsLeft() must be 0, so no
        // worker thread outlives Run().
        m_outcomes = runner.Outcomes();
        EXPECT_EQ(runner.ThreadsLeft(), 0);
        return code;
    }
    // Counts the logged requests whose path equals `path` exactly.
    int Requests(const std::string& path) const {
        int n = 0;
        for (const sim::RequestRecord& r : m_market.RequestLog())
            n += r.path == path ? 1 : 0;
        return n;
    }
    // The error_code form of directory_iterator leaves the list empty when the diagnostics folder
    // was never made, instead of throwing; the first test relies on this when it expects no files.
    std::vector<fs::path> Diagnostics() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(DiagnosticsFolder(m_plan.dataDir), ec))
            files.push_back(entry.path());
        return files;
    }
    // Asks the simulator for the keyword's items and caps the count at 48, the number a one-page
    // run's outcome is compared with. For example, 60 items give 48 and 30 give 30.
    int FirstPageItems(const std::string& keyword) const {
        const auto items = m_market.SearchItems(keyword, 1, 1, 0);
        return static_cast<int>(std::min<size_t>(items.size(), 48));
    }

    ScratchFolder m_folder;
    sim::SimMarketplace m_market;
    // Members are built in declaration order, so m_market must be declared before m_index, which
    // is built from it.
    sim::SimRulesIndex m_index{m_market};
    sim::SimSigningKey m_maintainer{"a maintainer's key", "MAINTAIN"};
    BatchPlan m_plan;
    Capture m_log;
    // Holds the outcomes of the most recent Run(), one per keyword.
    std::vector<KeywordOutcome> m_outcomes;
};

TEST_F(RuleUpdateRun, AChangedPageFetchesTheNewerSignedRuleAndTheNextKeywordReadsWithIt) {
    m_index.Publish({V2Rule()}, m_maintainer);
    m_plan.keywords = {"连衣裙", "半身裙"};
    EXPECT_EQ(Run(), batch::kExitDone) << m_log.Text();
    ASSERT_EQ(m_outcomes.size(), 2u);
    EXPECT_EQ(m_outcomes[0].items, FirstPageItems("连衣裙")) << m_outcomes[0].note;
    // The first keyword's note names the fetched rule's label, which shows that the update
    // happened during that keyword's page job.
    EXPECT_NE(m_outcomes[0].note.find("v2 2026-12-28"), std::string::npos) << m_outcomes[0].note;
    // The next keyword reads with the new rule at once: no update, no switch.
    EXPECT_EQ(m_outcomes[1].items, FirstPageItems("半身裙")) << m_outcomes[1].note;
    EXPECT_EQ(m_outcomes[1].note, "");
    // Across both keywords the index is fetched exactly once, and the fetched rule is installed
    // under the data folder. There are no diagnostics, because every page was read.
    EXPECT_EQ(Requests("/rules/index.json"), 1);
    EXPECT_EQ(RuleBook::Shared().Active()->Label(), "v2 2026-12-28");
    EXPECT_TRUE(fs::exists(m_plan.dataDir / "rules" / "v2.json"));
    EXPECT_TRUE(Diagnostics().empty());

    // The next run (a restart) starts with the installed rule, remembered.
    RuleBook::Shared().Reset();
    // Clearing the log makes the counts below belong to the second run only.
    m_market.ClearRequestLog();
    m_plan.keywords = {"连衣裙"};
    EXPECT_EQ(Run(), batch::kExitDone) << m_log.Text();
    EXPECT_EQ(m_outcomes[0].items, FirstPageItems("连衣裙"));
    // No index fetch: the installed rule read the page at once, so no update was sought.
    EXPECT_EQ(Requests("/rules/index.json"), 0);
    EXPECT_EQ(Requests("/search"), 1);
}

TEST_F(RuleUpdateRun, ATamperedIndexIsRefusedAndTheRuleInUseStays) {
    const sim::SimRule rule = V2Rule();
    m_index.SetFile(sim::SimRulesIndex::RulePath(rule), rule.json);
    std::string index = sim::SimRulesIndex::IndexJson({rule});
    const std::string signature = m_maintainer.Sign(index, "rules");
    // The signature was made over the untouched index. The 10 characters of the date are then
    // changed, so the signature no longer matches.
    index.replace(index.find("2026-12-28"), 10, "2026-12-29");
    m_index.SetIndex(index, signature);

    // The refused update leaves classic, which cannot read V2 markup, so nothing is collected.
    EXPECT_EQ(Run(), batch::kExitNothingCollected) << m_log.Text();
    ASSERT_EQ(m_outcomes.size(), 1u);
    EXPECT_EQ(m_outcomes[0].items, 0);
    EXPECT_EQ(RuleBook::Shared().Active()->Name(), "classic");
    EXPECT_FALSE(RuleBook::Shared().Find("v2"));
    EXPECT_FALSE(fs::exists(m_plan.dataDir / "rules" / "v2.json"));
    // The rule file is never requested, so the refusal comes before any rule download.
    EXPECT_EQ(Requests(sim::SimRulesIndex::RulePath(rule)), 0);
    // Still unread: the page is kept.
    EXPECT_EQ(Diagnostics().size(), 1u);
}

TEST_F(RuleUpdateRun, APageNoRuleReadsIsKeptWithoutTheCookieValues) {
    // A markup no rule of the program reads, and nothing newer published.
    m_market.SetMarkup(sim::Markup::Both);
    // The search answers with markup that no rule reads, and the published index is empty, so an
    // update cannot help.
    m_market.SetAnswer(sim::Endpoint::Search, sim::Answer::ChangedMarkup);
    m_index.Publish({}, m_maintainer);

    EXPECT_EQ(Run(), batch::kExitNothingCollected) << m_log.Text();
    ASSERT_EQ(m_outcomes.size(), 1u);
    EXPECT_EQ(m_outcomes[0].items, 0);
    const std::vector<fs::path> files = Diagnostics();
    ASSERT_EQ(files.size(), 1u);
    // The keyword's note points to the kept file in the text DiagnosticsOutcomeText gives for it.
    EXPECT_NE(m_outcomes[0].note.find(DiagnosticsOutcomeText(files[0])), std::string::npos)
        << m_outcomes[0].note;

    const std::string kept = ReadFileBytes(files[0]);
    // The cookie names stay in the kept page and their values are gone.
    EXPECT_NE(kept.find("cookie2"), std::string::npos) << kept;
    EXPECT_NE(kept.find("_tb_token_"), std::string::npos) << kept;
    for (const char* part : {"Zq7Secret", "Value41", "Tok9", "Hidden"})
        EXPECT_EQ(kept.find(part), std::string::npos) << part << "\n" << kept;
    // The query (the keyword) is cut from the address.
    EXPECT_EQ(kept.find("q="), std::string::npos) << kept;
}

TEST_F(RuleUpdateRun, RulesNamesAnInstalledRuleOnceTheDataFolderIsKnown) {
    // Before any update, "v2" is unknown: the error lists only the built-in rules.
    m_plan.endpoints.pageRule = "v2";
    EXPECT_EQ(cli::ApplyRuleChoice(m_plan.endpoints, m_plan.dataDir).value_or(""),
              "Unknown page rule for --rules: 'v2' (known: classic, h5api)");
    m_index.Publish({V2Rule()}, m_maintainer);
    // The choice is cleared so that the run installs v2 itself from the published index.
    m_plan.endpoints.pageRule.clear();
    EXPECT_EQ(Run(), batch::kExitDone) << m_log.Text();

    RuleBook::Shared().Reset();
    m_plan.endpoints.pageRule = "v2";
    // With a fresh RuleBook, the same choice now succeeds, because the installed v2 is found in
    // the data folder.
    EXPECT_FALSE(cli::ApplyRuleChoice(m_plan.endpoints, m_plan.dataDir));
    EXPECT_EQ(RuleBook::Shared().Active()->Label(), "v2 2026-12-28");
}

TEST(TrustRulesKeyOption, EachFileIsTrustedAndAnUnreadableOneRefusesTheRun) {
    const batch::BatchOptions options = batch::ParseBatchOptions(
        {"--keyword", "k", "--trust-rules-key", "a.pub", "--trust-rules-key", "b.pub"});
    EXPECT_EQ(options.hosts.trustRulesKeys, (std::vector<std::string>{"a.pub", "b.pub"}));
    RulesTrust trust;
    const std::optional<std::string> error = cli::RulesTrustOf(options.hosts, trust);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("a.pub"), std::string::npos) << *error;
}

}  // namespace
}  // namespace dp::tests
