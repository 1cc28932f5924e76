#pragma once
// The version host's list of page rules, /rules/index.json:
//   {"rules": [{"name": "classic", "date": "2026-12-20",
//               "sha256": "<64 hex digits>", "url": "/rules/classic-2026-12-20.json"}]}
// An address beginning with "/" is on the version host; otherwise it is an
// http(s) address of its own. Read within limits; anything malformed refuses
// the whole list (it is signed as a whole).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dp {

constexpr size_t kMaxRulesIndexBytes = 64u << 10;
constexpr size_t kMaxRulesInIndex = 64;

struct RulesIndexEntry {
    std::string name;    // [a-z0-9_-], 1 to 32 characters: it names a file
    std::string date;    // YYYY-MM-DD
    std::string sha256;  // 64 lowercase hex digits
    std::string url;
};

struct RulesIndex {
    std::vector<RulesIndexEntry> rules;
    std::string error;  // one line (English) when the list was refused
};

RulesIndex ParseRulesIndex(std::string_view json);

// Whether a rule name may name a file of the rules folder.
bool IsRuleName(std::string_view name);
// Whether a text is a date as the rules carry it (YYYY-MM-DD).
bool IsRuleDate(std::string_view date);

// The lowercase hex SHA-256 of `bytes`.
std::string Sha256Hex(std::string_view bytes);

}  // namespace dp
