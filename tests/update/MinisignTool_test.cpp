// Signatures made by the real minisign tool (Debian's `minisign`), checked by
// the program's reader, and the simulator's signatures checked by the tool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sim/SimRulesIndex.h"
#include "support/TempFolder.h"
#include "update/Minisign.h"
#include "update/RulesUpdate.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the signature and key files byte for byte, so line endings and lengths match
// what the tool wrote.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // any later line reads the file or runs the tool on it.
    std::ofstream(path, std::ios::binary) << bytes;
}

int Shell(const std::string& command) {
    // Output is thrown away so the tool's prompts and messages stay out of the test log; the
    // result is the status from std::system, which is zero only when the command exits with zero.
    return std::system((command + " > /dev/null 2>&1").c_str());
}

class MinisignTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests are skipped rather than failed when the tool is missing; `command -v` gives a
        // nonzero status when it finds no such command.
        if (Shell("command -v minisign") != 0)
            GTEST_SKIP() << "minisign is not installed (scripts/install-deps.sh test)";
        m_folder = NewTempFolder("dp-minisign-");
        // -W makes the secret key without a password, so signing later needs no prompt; the second
        // pair at the next line exists only for the another-key case.
        ASSERT_EQ(Shell("minisign -G -W -p " + Path("key.pub") + " -s " + Path("key.sec")), 0);
        ASSERT_EQ(Shell("minisign -G -W -p " + Path("other.pub") + " -s " + Path("other.sec")), 0);
        // The key read here is the one every check in these tests verifies against, so only
        // signatures made with key.sec can pass.
        m_key = *ParseMinisignKey(ReadAll(m_folder / "key.pub"));
        WriteAll(m_folder / "index.json", "{\"rules\": []}\n");
    }
    void TearDown() override {
        // The folder stays empty when SetUp skipped before creating it, and then nothing is
        // removed.
        if (!m_folder.empty())
            fs::remove_all(m_folder);
    }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }
    // The signature the tool makes of index.json; `legacy` asks for "Ed".
    std::string Sign(const std::string& secret, bool legacy) {
        // -S signs the file given with -m, -l asks for the legacy form, and -t sets the trusted
        // comment; the tool writes the signature next to the message as index.json.minisig, which
        // the next line reads and which each call overwrites.
        EXPECT_EQ(Shell("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + Path(secret) +
                        " -m " + Path("index.json") + " -t 'rules of 2026-12-20'"),
                  0);
        return ReadAll(m_folder / "index.json.minisig");
    }

    fs::path m_folder;
    MinisignKey m_key;
};

TEST_F(MinisignTool, TheToolsSignaturesCheckPrehashedAndLegacy) {
    const std::string message = ReadAll(m_folder / "index.json");
    for (const bool legacy : {false, true}) {
        const std::string signature = Sign("key.sec", legacy);
        // The second line, after the untrusted comment, starts with the encoded algorithm, so its
        // first two characters tell the prehashed and legacy forms apart.
        EXPECT_EQ(signature.substr(signature.find('\n') + 1, 2), legacy ? "RW" : "RU");
        const MinisignCheck check = VerifyMinisign(message, signature, m_key);
        EXPECT_TRUE(check.ok) << "legacy " << legacy;
        // The trusted comment comes back exactly as it was passed with -t.
        EXPECT_EQ(check.trustedComment, "rules of 2026-12-20");
    }
}

TEST_F(MinisignTool, ChangesAreRefusedEachWithItsReason) {
    const std::string message = ReadAll(m_folder / "index.json");
    const std::string signature = Sign("key.sec", false);
    std::string comment = signature;
    // Only the trusted comment changes, so the signature of the index still holds while the global
    // signature, which also covers the comment, fails.
    comment.replace(comment.find("rules of"), 8, "rules on");
    // Searching back from size - 2 skips the final newline and finds the newline before the last
    // line, so everything from there on, the global signature, is dropped.
    std::string cut = signature.substr(0, signature.rfind('\n', signature.size() - 2));
    struct Case {
        const char* name;
        std::string message;
        std::string signature;
        MinisignFault fault;
    };
    // Each case changes one thing against a good signature and expects its own fault.
    const Case cases[] = {
        {"one byte of the index changed", "{\"rules\": [] }\n", signature,
         MinisignFault::BadSignature},
        {"the trusted comment changed", message, comment, MinisignFault::BadGlobalSignature},
        {"the global signature cut off", message, cut, MinisignFault::Malformed},
        {"another key's signature", message, Sign("other.sec", false), MinisignFault::OtherKey},
        {"no signature at all", message, "", MinisignFault::Malformed},
        {"too large", message, signature + std::string(kMaxMinisignFileBytes, '\n'),
         MinisignFault::Malformed},
    };
    for (const Case& c : cases) {
        const MinisignCheck check = VerifyMinisign(c.message, c.signature, m_key);
        EXPECT_FALSE(check.ok) << c.name;
        EXPECT_EQ(check.fault, c.fault) << c.name;
    }
}

TEST_F(MinisignTool, TheSimulatorsSignaturesCheckWithTheTool) {
    const sim::SimSigningKey key = sim::SimSigningKey::Test();
    // The public key is written in the tool's key-file format, so the tool can read it with -p.
    WriteAll(m_folder / "sim.pub", key.PublicKeyFile());
    const std::string message = ReadAll(m_folder / "index.json");
    for (const bool prehashed : {true, false}) {
        // The signature goes where the tool looks for it by default when -V is given only the
        // message.
        WriteAll(m_folder / "index.json.minisig", key.Sign(message, "simulated", prehashed));
        EXPECT_EQ(Shell("minisign -V -p " + Path("sim.pub") + " -m " + Path("index.json")), 0)
            << "prehashed " << prehashed;
    }
    // The tool trusts only the key given.
    EXPECT_NE(Shell("minisign -V -p " + Path("key.pub") + " -m " + Path("index.json")), 0);
}

// An index the maintainer signed with the tool, on the simulated version host:
// taken with the key trusted for the run, refused once changed.
TEST_F(MinisignTool, AnIndexSignedWithTheToolIsTakenWithItsKeyAndRefusedOnceChanged) {
    sim::SimMarketplace market;
    ASSERT_TRUE(market.Start());
    sim::SimRulesIndex index(market);
    const sim::SimRule rule{"cards", "2026-12-20", "{\"name\":\"cards\"}"};
    index.SetFile(sim::SimRulesIndex::RulePath(rule), rule.json);
    // The file on disk now holds the index listing this one rule, and that is what the tool signs
    // next.
    WriteAll(m_folder / "index.json", sim::SimRulesIndex::IndexJson({rule}));
    const std::string signature = Sign("key.sec", false);

    RulesUpdateRequest request;
    request.versionHost = market.BaseUrl();
    request.trust = DefaultRulesTrust(false);
    // The default trust without the simulator key does not hold the freshly made key, so it is
    // added from key.pub; no message back means the file was accepted.
    ASSERT_EQ(TrustRulesKeyFile(request.trust, Path("key.pub")), std::nullopt);
    request.dataFolder = m_folder / "data";
    RuleChecks checks;
    checks.check = [](std::string_view, const RulesIndexEntry&) -> std::optional<std::string> {
        return std::nullopt;
    };
    // No date is reported for any name, the same answer the rules update fixture gives for a rule
    // it does not hold.
    checks.dateOf = [](const std::string&) { return std::string(); };

    std::string changed = ReadAll(m_folder / "index.json");
    // Changing the date by one day breaks the signature while the rule file stays on the host, so
    // the refusal comes from the signature check alone.
    changed.replace(changed.find("2026-12-20"), 10, "2026-12-21");
    index.SetIndex(changed, signature);
    EXPECT_EQ(UpdateRules(request, checks).state, RulesUpdateOutcome::State::Refused);

    // The original bytes are served again with the same signature, which now matches.
    index.SetIndex(ReadAll(m_folder / "index.json"), signature);
    const RulesUpdateOutcome outcome = UpdateRules(request, checks);
    EXPECT_EQ(outcome.state, RulesUpdateOutcome::State::Updated) << outcome.error;
    ASSERT_EQ(outcome.installed.size(), 1u);
    EXPECT_EQ(outcome.installed[0].name, "cards");
}

}  // namespace
}  // namespace dp::tests
