/*
 * Classifies a fetched answer by the rule's markers, each tied to a place (address, page or
 * status) and an outcome. Blocked runs the blocking checks both classifiers share, and Find
 * returns the first marker in rule order whose text matches; ClassifyByMarkers then goes on to
 * failures, error statuses and search-page markers, while ClassifyLookupByMarkers stops at the
 * failure.
 */
#include "rules/PageAnswer.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "text/Text.h"

namespace dp {

namespace {

using O = PageOutcome;
using P = MarkerPlace;

// A byte search that ignores the case of ASCII letters.
bool Contains(std::string_view text, std::string_view needle) {
    // An empty marker text never matches, so it can never decide a verdict.
    if (needle.empty())
        return false;
    const auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                                [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
    return it != text.end();
}

const PageMarker* Find(const RuleDefinition& rule, const PageAnswer& answer, MarkerPlace place,
                       PageOutcome outcome) {
    for (const PageMarker& m : rule.markers) {
        if (m.place != place || m.outcome != outcome)
            continue;
        bool found = false;
        if (place == MarkerPlace::Status) {
            // Status markers compare the decimal status, e.g. 403 against "403"; address markers
            // search the final URL, the others the body.
            found = std::to_string(answer.status) == m.text;
        } else {
            const std::string_view where =
                place == MarkerPlace::Address ? answer.finalUrl : answer.page;
            found = Contains(where, m.text);
        }
        if (found)
            return &m;
    }
    return nullptr;
}

// The steps both kinds of answer share, up to the refusal; nullopt: go on.
std::optional<PageVerdict> Blocked(const RuleDefinition& rule, const PageAnswer& answer,
                                   bool searchPage) {
    for (O outcome : {O::Login, O::Verification}) {
        if (const PageMarker* m = Find(rule, answer, P::Address, outcome))
            return PageVerdict{outcome, m};
    }
    // ClassifyLookupByMarkers passes false, so for lookups a normal marker never overrides a login
    // or verification page.
    if (searchPage) {
        if (const PageMarker* m = Find(rule, answer, P::Page, O::Normal))
            return PageVerdict{O::Normal, m};
    }
    for (O outcome : {O::Login, O::Verification}) {
        if (const PageMarker* m = Find(rule, answer, P::Page, outcome))
            return PageVerdict{outcome, m};
    }
    if (const PageMarker* m = Find(rule, answer, P::Status, O::Refused))
        return PageVerdict{O::Refused, m};
    return std::nullopt;
}

}  // namespace

PageOutcome OutcomeOfFailure(RequestFailure failure) {
    // None and Cancelled both leave the switch and fall to Empty.
    switch (failure) {
        case RequestFailure::ConnectionFailed:
            return O::ConnectionFailed;
        case RequestFailure::TimedOut:
            return O::TimedOut;
        case RequestFailure::Oversized:
            return O::Oversized;
        case RequestFailure::Malformed:
            return O::Malformed;
        case RequestFailure::None:
        case RequestFailure::Cancelled:
            break;
    }
    return O::Empty;
}

PageVerdict ClassifyByMarkers(const RuleDefinition& rule, const PageAnswer& answer) {
    if (auto verdict = Blocked(rule, answer, true))
        return *verdict;
    // Reached only when no marker showed a block, so a blocked answer whose request also failed
    // keeps its blocking outcome.
    if (answer.failure != RequestFailure::None)
        return {OutcomeOfFailure(answer.failure)};
    // A status of 400 or more that no refusal marker matched, e.g. 404, counts as malformed.
    if (answer.status >= 400)
        return {O::Malformed};
    // An empty body gives the default verdict: Empty, with no marker.
    if (answer.page.empty())
        return {};
    if (const PageMarker* m = Find(rule, answer, P::Page, O::NoResults))
        return {O::NoResults, m};
    if (const PageMarker* m = Find(rule, answer, P::Page, O::MarkupChanged))
        return {O::MarkupChanged, m};
    return {O::Malformed};
}

PageVerdict ClassifyLookupByMarkers(const RuleDefinition& rule, const PageAnswer& answer) {
    if (auto verdict = Blocked(rule, answer, false))
        return *verdict;
    // Empty when the request did not fail; status and body are judged only by the blocking
    // markers.
    return {OutcomeOfFailure(answer.failure)};
}

}  // namespace dp
