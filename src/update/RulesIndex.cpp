/*
 * Reads the version host's rules index within fixed limits and supplies the name, date and hash
 * checks that the rest of the update uses. ParseRulesIndex checks the size first, then the JSON
 * shape and the list's length, then each entry's name, date, SHA-256 and address in that order,
 * and finally rejects duplicate names. The first fault refuses the whole index through Refused, so
 * a result holds either rules or an error, never both.
 */
#include "update/RulesIndex.h"

#include <sodium.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace dp {

namespace {

// An empty text passes, so callers check the length themselves, as the SHA-256 check does with its
// 64.
bool IsLowerHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Takes either a path on the version host, which starts with one "/", or an absolute http or https
// address; "/" alone and a leading "//" are refused.
bool IsAddress(std::string_view url) {
    if (url.empty() || url.size() > 1024)
        return false;
    // A space, any control character or DEL anywhere refuses the address.
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; }))
        return false;
    if (url.front() == '/')
        return url.size() > 1 && url[1] != '/';
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// The index it returns has no rules and only the error line set.
RulesIndex Refused(std::string error) {
    RulesIndex index;
    index.error = std::move(error);
    return index;
}

}  // namespace

// The allowed characters have no '/', '\\' or '.', so a name can never reach outside the rules
// folder or spell "..". For example, "classic-2" passes and "Classic" fails on its capital letter.
bool IsRuleName(std::string_view name) {
    return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Only the form and the ranges are checked (month 1 to 12, day 1 to 31), so a 31st of February
// passes. Because the form is fixed, comparing two dates as strings follows calendar order.
bool IsRuleDate(std::string_view date) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-')
        return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (date[i] < '0' || date[i] > '9')
            return false;
    }
    const int month = (date[5] - '0') * 10 + (date[6] - '0');
    const int day = (date[8] - '0') * 10 + (date[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// sodium_bin2hex writes two digits a byte plus a terminating NUL, so the buffer is 65 bytes and
// pop_back leaves the 64 lowercase digits that the index's sha256 field must match.
std::string Sha256Hex(std::string_view bytes) {
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::string hex(sizeof hash * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), hash, sizeof hash);
    hex.pop_back();
    return hex;
}

RulesIndex ParseRulesIndex(std::string_view json) {
    if (json.size() > kMaxRulesIndexBytes)
        return Refused("the rules index is larger than " + std::to_string(kMaxRulesIndexBytes) +
                       " bytes");
    // With exceptions off, malformed JSON yields a discarded value instead of throwing.
    const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return Refused("the rules index is not a JSON object");
    const auto list = root.find("rules");
    if (list == root.end() || !list->is_array())
        return Refused("the rules index has no list of rules");
    if (list->size() > kMaxRulesInIndex)
        return Refused("the rules index lists more than " + std::to_string(kMaxRulesInIndex) +
                       " rules");
    RulesIndex index;
    for (const nlohmann::json& item : *list) {
        RulesIndexEntry entry;
        // Fails when the entry is not an object, lacks the key, or holds a non-string there, so a
        // non-object entry is reported as having no valid name.
        const auto text = [&](const char* key, std::string& out) {
            if (!item.is_object())
                return false;
            const auto it = item.find(key);
            if (it == item.end() || !it->is_string())
                return false;
            out = it->get<std::string>();
            return true;
        };
        if (!text("name", entry.name) || !IsRuleName(entry.name))
            return Refused("a rule of the index has no valid name");
        if (!text("date", entry.date) || !IsRuleDate(entry.date))
            return Refused("rule " + entry.name + " of the index has no valid date");
        if (!text("sha256", entry.sha256) || entry.sha256.size() != 64 || !IsLowerHex(entry.sha256))
            return Refused("rule " + entry.name + " of the index has no valid SHA-256");
        if (!text("url", entry.url) || !IsAddress(entry.url))
            return Refused("rule " + entry.name + " of the index has no valid address");
        // A plain scan of the entries taken so far, bounded by the 64-entry limit checked above.
        for (const RulesIndexEntry& earlier : index.rules) {
            if (earlier.name == entry.name)
                return Refused("the rules index lists rule " + entry.name + " twice");
        }
        index.rules.push_back(std::move(entry));
    }
    return index;
}

}  // namespace dp
