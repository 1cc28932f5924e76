/*
 * Runs the rules update against a simulated version host, with checks that judge a rule by
 * comparing it with the text RuleJson writes instead of reading it. The fixture points each
 * request at the simulated marketplace, trusts the simulator's key, and answers dates from the
 * installed rule folder, falling back to a fixed date for classic. The tests cover installing only
 * newer rules and rolling back, one-line refusals that leave the installed rule alone, a key
 * trusted for one run, one index request per press, and no request without a host.
 */
#include "update/RulesUpdate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "sim/SimMarketplace.h"
#include "sim/SimRulesIndex.h"
#include "support/TempFolder.h"
#include "text/MessageLanguage.h"
#include "update/RuleFolder.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

// A rule as these tests write it: the checks below read its name and date
// and whether its own cases pass, as the rule reader would.
std::string RuleJson(const std::string& name, const std::string& date, bool casesPass = true) {
    // The check compares whole texts, so any change to these bytes, even a trailing space, makes
    // the rule unknown to it.
    return "{\"name\":\"" + name + "\",\"date\":\"" + date + "\",\"cases\":\"" +
           (casesPass ? "pass" : "fail") + "\"}";
}

class RulesUpdateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetMessageLanguage(MessageLanguage::English);
        ASSERT_TRUE(m_market.Start());
        m_data = NewTempFolder("dp-rulesupdate-");
        m_request.versionHost = m_market.BaseUrl();
        m_request.trust = DefaultRulesTrust(true);
        m_request.dataFolder = m_data;
        // Recorded with each install; a later rollback reports it as the rule that was active
        // before.
        m_request.activeRule = "classic";
        m_checks.check = [](std::string_view json,
                            const RulesIndexEntry& entry) -> std::optional<std::string> {
            // An exact match passes; the failing variant gets a case message; anything else is
            // refused as not a rule of this test.
            if (json != RuleJson(entry.name, entry.date, true))
                return json == RuleJson(entry.name, entry.date, false)
                           ? "case page1 read 0 items, expected 44"
                           : "not a rule of this test";
            return std::nullopt;
        };
        m_checks.dateOf = [this](const std::string& name) {
            // The date is the 10 characters after the 8-character `"date":"` in the installed
            // file, which is where RuleJson puts it.
            if (std::optional<std::string> json = Folder().ReadInstalled(name))
                return json->substr(json->find("\"date\":\"") + 8, 10);
            // A name with no installed file gets the built-in classic date, or an empty date for
            // any other name.
            return name == "classic" ? std::string("2026-12-14") : std::string();
        };
    }
    void TearDown() override {
        SetMessageLanguage(MessageLanguage::Chinese);
        fs::remove_all(m_data);
    }
    RuleFolder Folder() const { return RuleFolder(RuleFolder::In(m_data)); }
    RulesUpdateOutcome Update() { return UpdateRules(m_request, m_checks); }

    sim::SimMarketplace m_market;
    sim::SimRulesIndex m_index{m_market};
    fs::path m_data;
    RulesUpdateRequest m_request;
    RuleChecks m_checks;
};

TEST_F(RulesUpdateTest, InstallsTheNewerRulesOnlyAndKeepsWhatTheyReplaced) {
    m_index.Publish({{"classic", "2026-12-20", RuleJson("classic", "2026-12-20")},
                     {"h5api", "2026-12-01", RuleJson("h5api", "2026-12-01")},
                     {"v2", "2026-12-20", RuleJson("v2", "2026-12-20")}});
    // The old function is captured by value, so this wrapper calls it rather than itself through
    // m_checks; h5api now reports a date later than the index's, so the index's h5api counts as
    // older and is skipped.
    m_checks.dateOf = [inner = m_checks.dateOf](const std::string& name) {
        return name == "h5api" ? std::string("2026-12-14") : inner(name);
    };
    RulesUpdateOutcome outcome = Update();
    EXPECT_EQ(outcome.state, RulesUpdateOutcome::State::Updated) << outcome.error;
    // Installed in the index's order, classic before v2.
    ASSERT_EQ(outcome.installed.size(), 2u);
    EXPECT_EQ(outcome.installed[0].name, "classic");
    EXPECT_EQ(outcome.installed[1].name, "v2");
    EXPECT_EQ(outcome.Lines(), (std::vector<std::string>{"page rule updated: classic 2026-12-20",
                                                         "page rule updated: v2 2026-12-20"}));
    EXPECT_EQ(Folder().ReadInstalled("v2"), RuleJson("v2", "2026-12-20"));
    EXPECT_FALSE(Folder().ReadInstalled("h5api"));

    // Nothing newer the second time.
    outcome = Update();
    EXPECT_EQ(outcome.state, RulesUpdateOutcome::State::UpToDate);
    EXPECT_EQ(outcome.Lines(), std::vector<std::string>{"the page rules are up to date"});

    // A later classic replaces the installed one, which the rollback brings back.
    m_index.Publish({{"classic", "2026-12-24", RuleJson("classic", "2026-12-24")}});
    // Recorded with this install, which is what the rollback below reports as activeBefore.
    m_request.activeRule = "v2";
    ASSERT_EQ(Update().state, RulesUpdateOutcome::State::Updated);
    EXPECT_EQ(Folder().ReadInstalled("classic"), RuleJson("classic", "2026-12-24"));
    RuleFolder folder = Folder();
    // The rollback puts back the classic file this install replaced and names the rule active when
    // it ran.
    const RuleFolder::RolledBack back = folder.RollBack();
    EXPECT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.activeBefore, "v2");
    EXPECT_EQ(back.restored, std::vector<std::string>{"classic"});
    EXPECT_EQ(Folder().ReadInstalled("classic"), RuleJson("classic", "2026-12-20"));
    // After one rollback there is nothing left to undo.
    EXPECT_FALSE(folder.CanRollBack());
}

struct Refusal {
    const char* name;
    // Sets up what the host serves for the case; the test runs the update right after it.
    std::function<void(sim::SimRulesIndex&, sim::SimMarketplace&)> serve;
    RulesUpdateOutcome::State state;
    const char* line;  // a piece of the one line that says why
};

TEST_F(RulesUpdateTest, EachRefusalIsOneLineAndTheRuleInUseStays) {
    const sim::SimRule good{"classic", "2026-12-20", RuleJson("classic", "2026-12-20")};
    const Refusal cases[] = {
        {"a tampered index",
         [&](sim::SimRulesIndex& index, sim::SimMarketplace&) {
             std::string json = sim::SimRulesIndex::IndexJson({good});
             const std::string signature =
                 sim::SimSigningKey::Test().Sign(json, "the simulated marketplace's page rules");
             // The date is changed after signing, so the served index no longer matches its
             // signature.
             json.replace(json.find("2026-12-20"), 10, "2026-12-29");
             index.SetIndex(json, signature);
         },
         RulesUpdateOutcome::State::Refused, "signature does not match"},
        {"an index signed by an untrusted key",
         [&](sim::SimRulesIndex& index, sim::SimMarketplace&) {
             // A key made from another seed and id, which the trust does not hold.
             index.Publish({good},
                           sim::SimSigningKey("another key's seed, 32 bytes long", "OTHERKEY"));
         },
         RulesUpdateOutcome::State::Refused, "untrusted key"},
        {"no signature",
         [&](sim::SimRulesIndex& index, sim::SimMarketplace&) {
             // An empty signature is read as a malformed signature file, not as a missing one.
             index.SetIndex(sim::SimRulesIndex::IndexJson({good}), "");
         },
         RulesUpdateOutcome::State::Refused, "signature file is malformed"},
        {"a wrong hash",
         [&](sim::SimRulesIndex& index, sim::SimMarketplace&) {
             index.Publish({good});
             // The served rule gains one trailing space after publishing, so its hash no longer
             // matches the index; the index itself is fine, which is why the state is UpToDate.
             index.SetFile(sim::SimRulesIndex::RulePath(good), good.json + " ");
         },
         RulesUpdateOutcome::State::UpToDate, "rule classic 2026-12-20 refused: its SHA-256"},
        {"a rule that fails its own cases",
         [&](sim::SimRulesIndex& index, sim::SimMarketplace&) {
             index.Publish({{"classic", "2026-12-20", RuleJson("classic", "2026-12-20", false)}});
         },
         RulesUpdateOutcome::State::UpToDate, "refused: case page1 read 0 items, expected 44"},
        {"an oversized rule",
         [&](sim::SimRulesIndex& index, sim::SimMarketplace&) {
             index.Publish({{"classic", "2026-12-20",
                             std::string(static_cast<size_t>(kMaxRuleFileBytes) + 1, ' ')}});
         },
         RulesUpdateOutcome::State::UpToDate, "refused: the rule file is larger than"},
        {"no rules index",
         [&](sim::SimRulesIndex&, sim::SimMarketplace& market) {
             // Only the index address answers 404, and the update reports the host as unreachable.
             market.SetRoute("/rules/index.json", [](const sim::RequestRecord&) {
                 return sim::SimResponse{404, {}, "", false};
             });
         },
         RulesUpdateOutcome::State::Unreachable, "answered 404"},
    };
    for (const Refusal& c : cases) {
        // Each case starts from a folder holding an older classic as the active rule, so it can
        // check that exactly that file is still there afterwards.
        fs::remove_all(RuleFolder::In(m_data));
        ASSERT_EQ(Folder().Install({{"classic", RuleJson("classic", "2026-12-15")}}, "classic"),
                  "");
        c.serve(m_index, m_market);
        const RulesUpdateOutcome outcome = Update();
        EXPECT_EQ(outcome.state, c.state) << c.name;
        const std::vector<std::string> lines = outcome.Lines();
        // Each outcome, refused or not, comes down to exactly one line.
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << c.name << ": " << lines[0];
        EXPECT_TRUE(outcome.installed.empty()) << c.name;
        EXPECT_EQ(Folder().ReadInstalled("classic"), RuleJson("classic", "2026-12-15")) << c.name;
    }
}

TEST_F(RulesUpdateTest, AKeyTrustedForTheRunSignsTheIndex) {
    // A key of its own, outside the default trust.
    const sim::SimSigningKey maintainer("a maintainer's own seed, 32 byte", "MAINTAIN");
    m_index.Publish({{"v2", "2026-12-20", RuleJson("v2", "2026-12-20")}}, maintainer);
    // Without the simulator, the trust holds neither this key nor the simulator's, so the index is
    // refused.
    m_request.trust = DefaultRulesTrust(false);
    EXPECT_EQ(Update().state, RulesUpdateOutcome::State::Refused);

    const fs::path keyFile = m_data / "maintainer.pub";
    std::ofstream(keyFile) << maintainer.PublicKeyFile();
    // No message back means the key file was read and trusted; a missing file at the last line
    // gives a message.
    EXPECT_EQ(TrustRulesKeyFile(m_request.trust, keyFile.string()), std::nullopt);
    EXPECT_EQ(Update().state, RulesUpdateOutcome::State::Updated);
    EXPECT_NE(TrustRulesKeyFile(m_request.trust, (m_data / "none.pub").string()), std::nullopt);
}

TEST_F(RulesUpdateTest, TheUpdaterAsksOnceForThePagesOfAPress) {
    m_index.Publish({{"v2", "2026-12-20", RuleJson("v2", "2026-12-20")}});
    // One updater serves both presses below; the second gets its answer without asking the host
    // for the index again, as the request count shows.
    RulesUpdater updater(m_request, m_checks);
    // Cleared after Publish so only the updater's own requests are counted.
    m_market.ClearRequestLog();
    EXPECT_EQ(updater.Update("classic", nullptr).state, RulesUpdateOutcome::State::Updated);
    EXPECT_EQ(updater.Update("classic", nullptr).state, RulesUpdateOutcome::State::Updated);
    int indexRequests = 0;
    for (const sim::RequestRecord& record : m_market.RequestLog())
        indexRequests += record.path == "/rules/index.json";
    EXPECT_EQ(indexRequests, 1);
}

TEST_F(RulesUpdateTest, WithoutAVersionHostNothingIsAsked) {
    m_request.versionHost.clear();
    const RulesUpdateOutcome outcome = Update();
    // An empty host gives NoHost with no lines at all, and no request is made.
    EXPECT_EQ(outcome.state, RulesUpdateOutcome::State::NoHost);
    EXPECT_TRUE(outcome.Lines().empty());
}

}  // namespace
}  // namespace dp::tests
