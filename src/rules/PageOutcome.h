#pragma once
// What a fetched page turned out to be, and which lookup source a press found
// blocked. The page rules (PageRule.h) decide a page's outcome.
#include <cstdint>
#include <string>

namespace dp {

// In rising order of how pressing the seller's news is.
enum class PageOutcome : int {
    Normal,            // the page held the item list
    NoResults,         // a search page that says it found nothing
    Empty,             // a complete answer with an empty body
    Malformed,         // an answer that broke HTTP, an error status, or no known page
    TimedOut,          // no answer in time (silent, or trickling below the floor)
    ConnectionFailed,  // no connection: refused, reset, no such host, network down
    Oversized,         // an answer over its cap, abandoned
    MarkupChanged,     // looks like a search page but holds none of the item list markup
    Login,             // a login page, or a redirect to one
    Verification,      // a slider, captcha or "unusual traffic" page
    Refused,           // HTTP 403, 429 or 503
    // The marketplace refused the request as malformed (a wrong signature):
    // this program's own fault, never a block.
    OwnFault,
};
inline constexpr int kPageOutcomeCount = 12;

// Login, verification and refusal: the marketplace is blocking this client.
// Such a page is never fetched again in the same press (that only makes the
// block worse), and a lookup source that answers so is skipped for the rest
// of its press.
constexpr bool IsBlocked(PageOutcome outcome) {
    return outcome == PageOutcome::Login || outcome == PageOutcome::Verification ||
           outcome == PageOutcome::Refused;
}

// The sources a lookup asks, in the order it asks them.
enum class LookupSource : int { ServiceA, ServiceB, ItemPage };
inline constexpr int kLookupSourceCount = 3;

// One search page of a press, as its job ended (not for a stopped job).
struct PageReport {
    uint64_t press = 0;   // the press serial
    std::string keyword;  // as the job searched for it
    int page = 0;         // 1 to 3
    PageOutcome outcome = PageOutcome::Empty;
    int items = 0;  // rows written
};

// A lookup source that a press's lookups found blocked (and then skipped):
// Login, Verification or Refused, or TimedOut for one whose requests timed
// out three times in a row.
struct SourceBlock {
    LookupSource source = LookupSource::ServiceA;
    PageOutcome outcome = PageOutcome::Refused;
    // Set aside because its time in the press ran out without one answer,
    // not for three time-outs in a row.
    bool budgetSpent = false;
};

}  // namespace dp
