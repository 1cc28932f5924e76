#pragma once
// Tells what a fetched page is before anything is cut out of it: the item
// list, a search page that found nothing, a search page whose markup has
// changed, a login page, a verification page, a refusal, or an empty or
// failed answer. The markers that decide it are the active page rule's
// (rules/RuleDefinition.h); the built-in "classic" rule holds today's.
#include <string>
#include <vector>

#include "rules/PageAnswer.h"
#include "rules/PageOutcome.h"
#include "rules/RuleDefinition.h"

namespace dp {

// The active rule's markers, in the order they are tried within their kind.
// They stay valid while that rule is in the rule book.
const std::vector<PageMarker>& PageMarkers();

// A search answer by the active rule's markers (ClassifyByMarkers).
PageVerdict ClassifySearchAnswer(const PageAnswer& answer);

// An answer of a lookup source (service A or B, or an item page) that gave
// no delisting time: Login, Verification or Refused when it is blocked, the
// outcome of its failure when the request failed, else Empty.
PageVerdict ClassifyLookupAnswer(const PageAnswer& answer);

}  // namespace dp
