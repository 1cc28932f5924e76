/*
 * Supplies the built-in keys that may sign a rules index and builds one run's trust set: the
 * maker's key always, the simulator's only in demo mode, and any key files added through
 * TrustRulesKeyFile.
 */
#include "update/RulesKeys.h"

#include "file/BoundedFile.h"
#include "text/PathText.h"
#include "update/RulesWords.h"

namespace dp {

namespace {

// The maker's public key (minisign key id 6BA04F3C244E99FB).
constexpr const char* kMakerKey = "RWT7mU4kPE+gazuySygKB/Gy8QpxjKGViW5/DMhp1M/Rl8bIGdzy16Cz";
// The simulator's test key (key id 59454B4D49535044), as
// sim::SimSigningKey::Test() derives it.
constexpr const char* kSimulatorKey = "RWREUFNJTUtFWes2fcgs/02veEDjxYfIxBL7lurQZlSlgBo8PxiW9HEi";

}  // namespace

const MinisignKey& MakerRulesKey() {
    // Parsed once, on first use; the dereference relies on the built-in text parsing as a key.
    static const MinisignKey key = *ParseMinisignKey(kMakerKey);
    return key;
}

const MinisignKey& SimulatorRulesKey() {
    static const MinisignKey key = *ParseMinisignKey(kSimulatorKey);
    return key;
}

RulesTrust DefaultRulesTrust(bool demo) {
    RulesTrust trust;
    trust.keys.push_back(MakerRulesKey());
    if (demo)
        trust.keys.push_back(SimulatorRulesKey());
    return trust;
}

// Reads at most kMaxMinisignFileBytes. On success the key is appended after those already trusted;
// on failure the set is unchanged and the line is in the current message language.
std::optional<std::string> TrustRulesKeyFile(RulesTrust& trust, const std::string& utf8Path) {
    const FileBytes read = ReadBoundedFile(PathFromUtf8(utf8Path), kMaxMinisignFileBytes);
    if (!read.ok)
        return Words("无法读取规则公钥文件 " + utf8Path,
                     "cannot read the rules key file " + utf8Path);
    const std::optional<MinisignKey> key = ParseMinisignKey(read.bytes);
    if (!key)
        return Words("规则公钥文件 " + utf8Path + " 不是 minisign 公钥",
                     "the rules key file " + utf8Path + " is no minisign public key");
    trust.keys.push_back(*key);
    return std::nullopt;
}

}  // namespace dp
