/*
 * Checks reading minisign public keys and judging the simulator's signatures: a key line is read
 * with or without its untrusted-comment line and with either line ending, while broken or
 * oversized texts are refused; the simulator's key equals the built-in simulator rules key, its
 * signatures check under that key in both forms, and under the maker key they fail as another
 * key's.
 */
#include "update/Minisign.h"

#include <gtest/gtest.h>

#include "sim/SimRulesIndex.h"
#include "update/RulesKeys.h"

namespace dp::tests {
namespace {

TEST(Minisign, KeyFilesAreReadWithOrWithoutTheirComment) {
    const std::string line = "RWT7mU4kPE+gazuySygKB/Gy8QpxjKGViW5/DMhp1M/Rl8bIGdzy16Cz";
    for (const std::string& text :
         {line, "untrusted comment: minisign public key 6BA04F3C244E99FB\n" + line + "\n",
          "untrusted comment: x\r\n" + line + "\r\n"}) {
        const std::optional<MinisignKey> key = ParseMinisignKey(text);
        ASSERT_TRUE(key) << text;
        EXPECT_EQ(MinisignKeyIdText(key->id), "6BA04F3C244E99FB");
    }
    for (const std::string& bad :
         {std::string(), std::string("untrusted comment: x\n"), line.substr(0, 40), line + "AAAA",
          std::string("RU") + line.substr(2), std::string(5000, 'A')}) {
        EXPECT_FALSE(ParseMinisignKey(bad)) << bad;
    }
}

TEST(Minisign, TheSimulatorSignsWithTheKeyTrustedUnderDemo) {
    const sim::SimSigningKey key = sim::SimSigningKey::Test();
    const std::optional<MinisignKey> simKey = ParseMinisignKey(key.PublicKeyFile());
    ASSERT_TRUE(simKey);
    EXPECT_EQ(simKey->id, SimulatorRulesKey().id);
    EXPECT_EQ(simKey->key, SimulatorRulesKey().key);
    for (const bool prehashed : {true, false}) {
        const std::string signature = key.Sign("index", "comment", prehashed);
        EXPECT_TRUE(VerifyMinisign("index", signature, SimulatorRulesKey()).ok);
        const MinisignCheck maker = VerifyMinisign("index", signature, MakerRulesKey());
        EXPECT_EQ(maker.fault, MinisignFault::OtherKey);
        EXPECT_EQ(maker.keyId, "59454B4D49535044");
    }
    EXPECT_EQ(DefaultRulesTrust(false).keys.size(), 1u);
    // Asking for the simulator adds exactly one key to the default trust.
    EXPECT_EQ(DefaultRulesTrust(true).keys.size(), 2u);
}

}  // namespace
}  // namespace dp::tests
