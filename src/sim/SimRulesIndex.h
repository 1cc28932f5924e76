#pragma once
// The version host's page rules, as the simulated marketplace serves them:
// /rules/index.json (each rule's name, date, SHA-256 and address), beside it
// /rules/index.json.minisig, and each rule at /rules/<name>-<date>.json.
// Published lists are signed in minisign's format with the simulator's test
// key, whose secret is public (it is derived below from a fixed seed): the
// program trusts that key only with --demo.
#include <string>
#include <vector>

#include "sim/SimMarketplace.h"

namespace dp::sim {

struct SimRule {
    std::string name;
    std::string date;  // YYYY-MM-DD
    std::string json;  // the rule file's bytes
};

// A minisign key pair: the public key file and what signs with it.
class SimSigningKey {
  public:
    // The simulator's test key.
    static SimSigningKey Test();
    // A key of its own from a seed text and an 8-byte id.
    SimSigningKey(const std::string& seed, const std::string& id);

    // "untrusted comment: ..." and the base64 line, as `minisign -G` writes it.
    std::string PublicKeyFile() const;
    // A .minisig of `message`: prehashed ("ED") as minisign 0.11 signs by
    // default, or legacy ("Ed").
    std::string Sign(const std::string& message, const std::string& trustedComment,
                     bool prehashed = true) const;

  private:
    std::string m_id;      // 8 bytes
    std::string m_public;  // 32 bytes
    std::string m_secret;  // 64 bytes
};

// The rules part of a marketplace's routes.
class SimRulesIndex {
  public:
    // Adds the routes to `market` (every marketplace has them from the start,
    // listing no rule): a test publishes through its own SimRulesIndex. The
    // routes hold copies of what they serve, not this object.
    explicit SimRulesIndex(SimMarketplace& market);

    // Serves these rules, the index signed by `key`.
    void Publish(const std::vector<SimRule>& rules,
                 const SimSigningKey& key = SimSigningKey::Test());

    // Exactly these bytes at /rules/index.json and its .minisig (a test's
    // tampered or foreign-signed index).
    void SetIndex(const std::string& index, const std::string& minisig);
    // These bytes at `path` (a rule served other than the index says).
    void SetFile(const std::string& path, const std::string& bytes);

    // The index Publish would serve for these rules (unsigned).
    static std::string IndexJson(const std::vector<SimRule>& rules);
    static std::string RulePath(const SimRule& rule);  // "/rules/<name>-<date>.json"

  private:
    SimMarketplace& m_market;
};

}  // namespace dp::sim
