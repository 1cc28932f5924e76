#pragma once
// The keys whose signature makes a rules index trusted.
#include <optional>
#include <string>
#include <vector>

#include "update/Minisign.h"

namespace dp {

// The maker's key, built into the program: every published index is signed
// with it.
const MinisignKey& MakerRulesKey();
// The simulated marketplace's test key (its secret is in src/sim): trusted
// only with --demo.
const MinisignKey& SimulatorRulesKey();

// The keys of one run: the maker's, the simulator's with --demo, and those
// of --trust-rules-key.
struct RulesTrust {
    std::vector<MinisignKey> keys;
};
RulesTrust DefaultRulesTrust(bool demo);

// Adds the public key file at `path` (minisign's format) for this run. The
// error line when it cannot be read or is no such key, else nothing.
std::optional<std::string> TrustRulesKeyFile(RulesTrust& trust, const std::string& utf8Path);

}  // namespace dp
