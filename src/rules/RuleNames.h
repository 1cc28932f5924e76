#pragma once
// The names a rule file uses for page outcomes and lookup sources.
#include <optional>
#include <string_view>

#include "rules/PageOutcome.h"

namespace dp {

// "items", "noResults", "empty", "malformed", "timedOut", "connectionFailed",
// "oversized", "markupChanged", "login", "verification", "refused", "ownFault".
const char* OutcomeName(PageOutcome outcome);
std::optional<PageOutcome> OutcomeNamed(std::string_view name);

// "serviceA", "serviceB", "itemPage".
const char* SourceName(LookupSource source);
std::optional<LookupSource> SourceNamed(std::string_view name);

}  // namespace dp
