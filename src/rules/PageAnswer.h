#pragma once
// A fetched answer as the rules read it, and the verdict of its markers.
#include <string>

#include "net/RequestFailure.h"
#include "rules/RuleDefinition.h"

namespace dp {

struct PageAnswer {
    int status = 0;                                 // 0: no answer arrived
    std::string finalUrl;                           // where the redirects led
    std::string page;                               // the body as UTF-8 (AnswerText)
    RequestFailure failure = RequestFailure::None;  // why no answer came
};

struct PageVerdict {
    PageOutcome outcome = PageOutcome::Empty;
    const PageMarker* marker = nullptr;  // the marker that decided, if any
};

// The outcome of a request that gave no answer; Empty for None and Cancelled.
PageOutcome OutcomeOfFailure(RequestFailure failure);

// A search answer by the rule's markers. In this order: a login or
// verification address (also when the page behind it could not be read);
// the item list markup (then the page is normal, whatever else it holds: item
// titles are the seller's words); a login or verification page; a refusal
// status; a failed request (by its failure); another error status
// (malformed); an empty body; a page that says it found nothing; a page that
// looks like a search page (markup changed); anything else is no known page
// (malformed).
PageVerdict ClassifyByMarkers(const RuleDefinition& rule, const PageAnswer& answer);

// An answer of a lookup source that gave no delisting time: Login,
// Verification or Refused when it is blocked, the outcome of its failure when
// the request failed, else Empty.
PageVerdict ClassifyLookupByMarkers(const RuleDefinition& rule, const PageAnswer& answer);

}  // namespace dp
