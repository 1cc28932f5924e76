/*
 * Serves the simulator's page-rule files and a signed index of them as routes on a SimMarketplace,
 * and signs in minisign's layout with an Ed25519 key made from a seed text. Publish writes one
 * route per rule, builds the index JSON from each rule's name, date, SHA-256 and path, and signs
 * that index with a SimSigningKey. Sign makes the file signature and then a second, "global"
 * signature over that signature plus the trusted comment. The routes capture copies of their
 * bytes, so the SimRulesIndex need not outlive them.
 */
#include "sim/SimRulesIndex.h"

#include <sodium.h>

namespace dp::sim {

namespace {

const unsigned char* Bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// sodium_base64_ENCODED_LEN counts a terminating NUL, so the string is sized one past the text and
// trimmed afterwards.
std::string Base64(const std::string& bytes) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), Bytes(bytes), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the NUL
    return text;
}

std::string Detached(const std::string& message, const std::string& secret) {
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         Bytes(message), message.size(), Bytes(secret));
    return signature;
}

// The buffer holds 64 hex digits for the 32-byte hash, plus sodium_bin2hex's NUL, which is popped
// off.
std::string Sha256Hex(const std::string& bytes) {
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, Bytes(bytes), bytes.size());
    std::string hex(sizeof hash * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), hash, sizeof hash);
    hex.pop_back();
    return hex;
}

SimResponse Served(const std::string& bytes, const char* type) {
    SimResponse response;
    response.headers = {{"Content-Type", type}};
    response.body = bytes;
    return response;
}

}  // namespace

SimSigningKey SimSigningKey::Test() {
    return SimSigningKey("delist-planner simulator's rules", "DPSIMKEY");
}

// With a failed sodium_init or an id other than 8 bytes, both keys stay empty; Sign then returns
// an empty string.
SimSigningKey::SimSigningKey(const std::string& seed, const std::string& id) : m_id(id) {
    if (sodium_init() < 0 || id.size() != 8)
        return;
    // Any text makes a seed: its 32-byte BLAKE2b.
    unsigned char hashed[crypto_sign_SEEDBYTES];
    crypto_generichash(hashed, sizeof hashed, Bytes(seed), seed.size(), nullptr, 0);
    m_public.assign(crypto_sign_PUBLICKEYBYTES, '\0');
    m_secret.assign(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(m_public.data()),
                             reinterpret_cast<unsigned char*>(m_secret.data()), hashed);
}

std::string SimSigningKey::PublicKeyFile() const {
    std::string id;
    // Walks the id from its last byte to its first, so the key id appears as hex in reverse byte
    // order: an id of bytes 01..08 prints "0807060504030201".
    for (size_t i = m_id.size(); i-- > 0;) {
        char digits[3];
        snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(m_id[i]));
        id += digits;
    }
    return "untrusted comment: minisign public key " + id + "\n" + Base64("Ed" + m_id + m_public) +
           "\n";
}

std::string SimSigningKey::Sign(const std::string& message, const std::string& trustedComment,
                                bool prehashed) const {
    if (m_secret.empty())
        return {};
    std::string signed_ = message;
    // Prehashed mode signs the 64-byte BLAKE2b of the message, not the message itself; the "ED"
    // tag below tells a verifier which of the two it must check.
    if (prehashed) {
        signed_.assign(crypto_generichash_BYTES_MAX, '\0');
        crypto_generichash(reinterpret_cast<unsigned char*>(signed_.data()), signed_.size(),
                           Bytes(message), message.size(), nullptr, 0);
    }
    const std::string signature = Detached(signed_, m_secret);
    // The global signature covers the file signature followed by the trusted comment, so changing
    // that comment invalidates the .minisig.
    const std::string global = Detached(signature + trustedComment, m_secret);
    return "untrusted comment: signature from the simulated marketplace\n" +
           Base64((prehashed ? "ED" : "Ed") + m_id + signature) +
           "\ntrusted comment: " + trustedComment + "\n" + Base64(global) + "\n";
}

SimRulesIndex::SimRulesIndex(SimMarketplace& market) : m_market(market) {
    // Publishing an empty list right away means /rules/index.json and its .minisig answer from the
    // start, with an empty "rules" array.
    Publish({});
}

std::string SimRulesIndex::RulePath(const SimRule& rule) {
    return "/rules/" + rule.name + "-" + rule.date + ".json";
}

std::string SimRulesIndex::IndexJson(const std::vector<SimRule>& rules) {
    // Written by hand: names, dates and paths hold nothing JSON escapes.
    std::string json = "{\n  \"rules\": [";
    // Each entry after the first is preceded by a comma; for an empty list the result is the
    // array's opening and closing lines with nothing between them.
    for (size_t i = 0; i < rules.size(); ++i) {
        const SimRule& rule = rules[i];
        json += std::string(i ? "," : "") + "\n    {\"name\": \"" + rule.name + "\", \"date\": \"" +
                rule.date + "\", \"sha256\": \"" + Sha256Hex(rule.json) + "\", \"url\": \"" +
                RulePath(rule) + "\"}";
    }
    return json + "\n  ]\n}\n";
}

void SimRulesIndex::Publish(const std::vector<SimRule>& rules, const SimSigningKey& key) {
    // Rule files are routed before the index that names them; routes from an earlier Publish are
    // not removed here.
    for (const SimRule& rule : rules)
        SetFile(RulePath(rule), rule.json);
    const std::string index = IndexJson(rules);
    SetIndex(index, key.Sign(index, "the simulated marketplace's page rules"));
}

void SimRulesIndex::SetIndex(const std::string& index, const std::string& minisig) {
    m_market.SetRoute("/rules/index.json",
                      [index](const RequestRecord&) { return Served(index, "application/json"); });
    m_market.SetRoute("/rules/index.json.minisig",
                      [minisig](const RequestRecord&) { return Served(minisig, "text/plain"); });
}

void SimRulesIndex::SetFile(const std::string& path, const std::string& bytes) {
    m_market.SetRoute(path,
                      [bytes](const RequestRecord&) { return Served(bytes, "application/json"); });
}

}  // namespace dp::sim
