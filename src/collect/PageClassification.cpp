/*
 * Judges fetched pages by the markers of the rule the shared rule book holds active at each call,
 * so a switched rule applies from the next call.
 */
#include "collect/PageClassification.h"

#include "rules/RuleBook.h"

namespace dp {

const std::vector<PageMarker>& PageMarkers() {
    return RuleBook::Shared().Active()->Definition().markers;
}

PageVerdict ClassifySearchAnswer(const PageAnswer& answer) {
    return ClassifyByMarkers(RuleBook::Shared().Active()->Definition(), answer);
}

PageVerdict ClassifyLookupAnswer(const PageAnswer& answer) {
    return ClassifyLookupByMarkers(RuleBook::Shared().Active()->Definition(), answer);
}

}  // namespace dp
