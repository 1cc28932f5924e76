#pragma once
// Where a lookup's answer holds the delisting time, as its rule says.
#include <string>

#include "rules/RuleDefinition.h"

namespace dp {

// The text the rule's finder reads out of the answer: between its two
// markers, the first group of the first match of its pattern, or the value
// at its JSON path; "" when there is none.
std::string FindLookupText(const LookupRule& lookup, const RuleLimits& limits,
                           const std::string& answer);

}  // namespace dp
