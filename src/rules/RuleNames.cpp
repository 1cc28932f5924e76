/*
 * Maps page outcomes and lookup sources to the names rule files use, and back. Each table is
 * indexed by the enum's value, so its order must follow the enum's. The reverse lookups scan the
 * table for an exact, case-sensitive match and give nullopt for any other text.
 */
#include "rules/RuleNames.h"

#include <array>

namespace dp {

namespace {

constexpr std::array<const char*, kPageOutcomeCount> kOutcomeNames = {
    "items",     "noResults",     "empty", "malformed",    "timedOut", "connectionFailed",
    "oversized", "markupChanged", "login", "verification", "refused",  "ownFault"};
constexpr std::array<const char*, kLookupSourceCount> kSourceNames = {"serviceA", "serviceB",
                                                                      "itemPage"};

}  // namespace

const char* OutcomeName(PageOutcome outcome) {
    return kOutcomeNames[static_cast<size_t>(outcome)];
}

std::optional<PageOutcome> OutcomeNamed(std::string_view name) {
    for (size_t i = 0; i < kOutcomeNames.size(); ++i) {
        if (name == kOutcomeNames[i])
            return static_cast<PageOutcome>(i);
    }
    return std::nullopt;
}

const char* SourceName(LookupSource source) {
    return kSourceNames[static_cast<size_t>(source)];
}

std::optional<LookupSource> SourceNamed(std::string_view name) {
    for (size_t i = 0; i < kSourceNames.size(); ++i) {
        if (name == kSourceNames[i])
            return static_cast<LookupSource>(i);
    }
    return std::nullopt;
}

}  // namespace dp
