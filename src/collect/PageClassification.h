#pragma once
// Tells what a fetched page is before anything is cut out of it: the item
// list, a search page that found nothing, a search page whose markup has
// changed, a login page, a verification page, a refusal, or an empty or
// failed answer. Every marker that decides it is in the one table below.
#include <string>
#include <vector>

#include "collect/PageOutcome.h"
#include "net/RequestFailure.h"

namespace dp {

// Where a marker is looked for.
enum class MarkerPlace {
    Address,  // the address the answer came from, after any redirects
    Page,     // the page text (GBK or UTF-8: both spellings are looked for)
    Status,   // the HTTP status code (the marker's text is its decimal)
};

struct PageMarker {
    PageOutcome outcome;
    MarkerPlace place;
    // UTF-8; an ASCII letter matches either case. A Page marker of outcome
    // Normal is a piece of the item list markup that the item patterns
    // expect; one of outcome MarkupChanged is a sign of a search page.
    std::string text;
};

// The markers, in the order they are tried within their kind.
const std::vector<PageMarker>& PageMarkers();

struct PageAnswer {
    int status = 0;                                 // 0: no answer arrived
    std::string finalUrl;                           // GBK, where the redirects led
    std::string page;                               // the body as text
    RequestFailure failure = RequestFailure::None;  // why no answer came
};

struct PageVerdict {
    PageOutcome outcome = PageOutcome::Empty;
    const PageMarker* marker = nullptr;  // the marker that decided, if any
};

// A search answer. In this order: a login or verification address (also
// when the page behind it could not be read); the item list markup (then the page is normal,
// whatever else it holds: item titles are the seller's words); a login or verification page; a
// refusal status; a failed request (by its failure); another error status (malformed); an empty
// body; a page that says it found nothing; a page that looks like a search page (markup changed);
// anything else is no known page (malformed).
PageVerdict ClassifySearchAnswer(const PageAnswer& answer);

// An answer of a lookup source (service A or B, or an item page) that gave
// no delisting time: Login, Verification or Refused when it is blocked, the
// outcome of its failure when the request failed, else Empty.
PageVerdict ClassifyLookupAnswer(const PageAnswer& answer);

// The outcome of a request that gave no answer; Empty for None and Cancelled.
PageOutcome OutcomeOfFailure(RequestFailure failure);

}  // namespace dp
