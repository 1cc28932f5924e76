// `delist-planner rules`: list, test, try, update and rollback, against the
// simulated marketplace as search and version host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "batch/BatchRun.h"
#include "batch/RulesMain.h"
#include "cli/BatchWords.h"
#include "rules/BuiltInRuleTexts.h"
#include "rules/RuleBook.h"
#include "sim/SimMarketplace.h"
#include "sim/SimRulesIndex.h"
#include "support/TempFolder.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

// The classic rule dated `date`, with `from` replaced by `to` once.
std::string Classic(const std::string& date, const std::string& from = "",
                    const std::string& to = "") {
    // Takes the built-in classic text. It then replaces the 20-character field `"date":
    // "2026-12-14"` (a 6-character quoted key, colon, space and a 12-character quoted date), and,
    // when `from` is given, its first occurrence.
    std::string text;
    for (const BuiltInRuleText& rule : BuiltInRuleTexts()) {
        if (std::string_view(rule.name) == "classic")
            text = rule.json;
    }
    text.replace(text.find("\"date\": \"2026-12-14\""), 20, "\"date\": \"" + date + "\"");
    if (!from.empty())
        text.replace(text.find(from), from.size(), to);
    return text;
}

// The exit code and the captured stdout and stderr of one rules command.
struct Said {
    int code;
    std::string out;
    std::string err;
};

class RulesCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // English is set so that the expected messages below compare in English. The maintainer's
        // public key file is written into the test's data folder.
        cli::SetBatchLanguage(cli::Language::English);
        RuleBook::Shared().Reset();
        ASSERT_TRUE(m_market.Start());
        m_data = NewTempFolder("dp-rulescmd-");
        std::ofstream(m_data / "maintainer.pub") << m_maintainer.PublicKeyFile();
    }
    void TearDown() override {
        RuleBook::Shared().Reset();
        // The suite's own language again: on Windows every test of the suite
        // runs in one process.
        cli::SetBatchLanguage(cli::Language::English);
        fs::remove_all(m_data);
    }
    Said Rules(std::vector<std::string> arguments) {
        // Every command works in this test's temporary data folder. Both streams are captured
        // around parsing as well as running, so option errors are caught too.
        arguments.insert(arguments.end(), {"--data-dir", m_data.string()});
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int code = batch::RunRulesCommand(batch::ParseRulesOptions(arguments));
        Said said{code, ::testing::internal::GetCapturedStdout(),
                  ::testing::internal::GetCapturedStderr()};
        // Each command is a run of its own.
        RuleBook::Shared().Reset();
        return said;
    }
    Said Update() {
        // Update names the simulator as version host and trusts the maintainer's key file.
        return Rules({"update", "--version-host", m_market.BaseUrl(), "--trust-rules-key",
                      (m_data / "maintainer.pub").string()});
    }

    sim::SimMarketplace m_market;
    // m_index is built from m_market, so m_market must be declared first.
    sim::SimRulesIndex m_index{m_market};
    sim::SimSigningKey m_maintainer{"a maintainer's key", "MAINTAIN"};
    fs::path m_data;
};

TEST_F(RulesCommandTest, ListNamesTheBuiltInRulesThenTheInstalledOnes) {
    Said said = Rules({"list"});
    EXPECT_EQ(said.code, batch::kExitDone);
    const std::string h5api = "h5api       " + BuiltInRule("h5api")->Date() + "  built in\n";
    // The columns are the name padded to 12 characters, the date and two spaces, then the status
    // padded to 9 characters, then "active" for the rule in use. The h5api line ends after "built
    // in".
    EXPECT_EQ(said.out, "classic     2026-12-14  built in   active\n" + h5api);

    m_index.Publish({{"classic", "2026-12-20", Classic("2026-12-20")}}, m_maintainer);
    said = Update();
    EXPECT_EQ(said.code, batch::kExitDone) << said.err;
    EXPECT_EQ(said.out, "page rule updated: classic 2026-12-20\n");
    said = Rules({"list"});
    EXPECT_EQ(said.out, "classic     2026-12-20  installed  active\n" + h5api);

    // Rollback removes the installed classic and falls back to the built-in date. A second
    // rollback has nothing to undo and fails with a run error.
    said = Rules({"rollback"});
    EXPECT_EQ(said.code, batch::kExitDone) << said.err;
    EXPECT_EQ(said.out, "rule removed: classic\npage rule: classic 2026-12-14\n");
    // 24 characters are the 12-character name column, the 10-character date and two spaces.
    EXPECT_EQ(Rules({"list"}).out.substr(0, 24), "classic     2026-12-14  ");
    said = Rules({"rollback"});
    EXPECT_EQ(said.code, batch::kExitRunError);
    EXPECT_EQ(said.err, "delist-planner rules: no rule update to roll back\n");
}

TEST_F(RulesCommandTest, UpdateRefusesWithOneLineAndKeepsTheRuleInUse) {
    const sim::SimRule rule{"classic", "2026-12-20", Classic("2026-12-20")};
    std::string index = sim::SimRulesIndex::IndexJson({rule});
    const std::string signature = m_maintainer.Sign(index, "rules");
    // The signature covers the original index, and the changed date breaks it. The refusal is one
    // line on stdout with a run-error exit code.
    index.replace(index.find("2026-12-20"), 10, "2026-12-30");
    m_index.SetIndex(index, signature);
    Said said = Update();
    EXPECT_EQ(said.code, batch::kExitRunError);
    EXPECT_EQ(said.out,
              "rule update refused: the rules index's signature does not match; the index may "
              "have been altered\n");

    // Without the maintainer's key the index is not trusted at all.
    m_index.Publish({rule}, m_maintainer);
    // Without --trust-rules-key, a correctly signed index is still refused, because its key is not
    // trusted.
    said = Rules({"update", "--version-host", m_market.BaseUrl()});
    EXPECT_EQ(said.code, batch::kExitRunError);
    EXPECT_NE(said.out.find("signed by the untrusted key"), std::string::npos) << said.out;
    // After both refusals, the built-in classic is still the active rule.
    EXPECT_NE(Rules({"list"}).out.find("classic     2026-12-14  built in   active"),
              std::string::npos);
}

TEST_F(RulesCommandTest, TestRunsEachCaseOfANamedRuleOrAFile) {
    Said said = Rules({"test", "classic"});
    EXPECT_EQ(said.code, batch::kExitDone);
    // The first case's PASS line opens the output, and a summary line gives the rule's name and
    // date with the counts.
    EXPECT_EQ(said.out.rfind("PASS  payments page, two items\n", 0), 0u) << said.out;
    EXPECT_NE(said.out.find("classic 2026-12-14: "), std::string::npos);
    EXPECT_NE(said.out.find(" passed, 0 failed\n"), std::string::npos);

    const fs::path file = m_data / "mine.json";
    std::ofstream(file, std::ios::binary)
        << Classic("2026-12-20", "\"title\": \"夏季 连衣裙\"", "\"title\": \"x\"");
    said = Rules({"test", file.string()});
    EXPECT_EQ(said.code, batch::kExitRunError);
    EXPECT_EQ(said.out.rfind("FAIL  payments page, two items: item 1 title: expected \"x\", read "
                             "\"夏季 连衣裙\"\n",
                             0),
              0u)
        << said.out;
    EXPECT_NE(said.out.find("classic 2026-12-20: "), std::string::npos);
    EXPECT_NE(said.out.find(" passed, 1 failed\n"), std::string::npos);

    // A name that is neither a file nor a known rule is a bad option.
    said = Rules({"test", "none"});
    EXPECT_EQ(said.code, batch::kExitBadOption);
    EXPECT_EQ(said.err, "delist-planner rules: no rule file or rule named none\n");
}

TEST_F(RulesCommandTest, TrySaysWhichRuleReadsThePage) {
    const Said said = Rules({"try", "--keyword", "连衣裙", "--search-host", m_market.BaseUrl()});
    EXPECT_EQ(said.code, batch::kExitDone) << said.out << said.err;
    const size_t items = m_market.SearchItems("连衣裙", 1, 1, 0).size();
    // The output opens with classic's item count, equal to the simulator's full first-page list,
    // which is not capped at 48 here, then names the rule that reads the page.
    EXPECT_EQ(said.out.rfind("classic 2026-12-14: " + std::to_string(items) + " items\n", 0), 0u)
        << said.out;
    EXPECT_NE(said.out.find("\nReads the page: classic\n"), std::string::npos) << said.out;
}

TEST_F(RulesCommandTest, OptionsAreCheckedBeforeAnythingRuns) {
    // Each malformed command line must give kExitBadOption and its message on stderr.
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{}, "which command?"},
        {{"lists"}, "unknown command 'lists'"},
        {{"test"}, "rules test needs a rule file or a rule's name"},
        {{"try"}, "rules try needs --keyword K"},
        {{"update", "--trust-rules-key"}, "--trust-rules-key needs a value"},
        {{"list", "--colour"}, "unknown option '--colour'"},
        {{"update"}, "no version host"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        std::vector<std::string> arguments = c.arguments;
        // A bare "update" gets --data-dir, so the version host is the only thing left missing.
        if (!arguments.empty() && arguments[0] == "update" && arguments.size() == 1)
            arguments.insert(arguments.end(), {"--data-dir", m_data.string()});
        const int code = batch::RunRulesCommand(batch::ParseRulesOptions(arguments));
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, batch::kExitBadOption) << c.error;
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace dp::tests
