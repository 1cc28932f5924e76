#include "FuzzInput.h"
#include "collect/ItemPatterns.h"
#include "collect/PageClassification.h"
#include "lookup/StampPattern.h"
#include "regex/RegexObject.h"

// The page job's path on pages it does not control: the classification of
// the answer (page, final address, status), then the three patterns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string patterns[] = {dp::PaymentsPattern(), dp::ReceiptsPattern(),
                                           dp::kStampPattern};
    const std::vector<std::string> pieces = dp::tests::Pieces(data, size, 3);
    dp::PageAnswer answer;
    answer.page = pieces[0];
    answer.finalUrl = pieces[1];
    if (pieces[2].size() >= 2) {
        answer.status =
            (static_cast<uint8_t>(pieces[2][0]) * 256 + static_cast<uint8_t>(pieces[2][1])) % 600;
    }
    const dp::PageVerdict search = dp::ClassifySearchAnswer(answer);
    const dp::PageVerdict lookup = dp::ClassifyLookupAnswer(answer);
    // Every class but the empty or unknown answer names the marker that decided.
    const bool unmarked =
        search.outcome == dp::PageOutcome::Empty || search.outcome == dp::PageOutcome::Malformed;
    DP_FUZZ_CHECK(unmarked == (search.marker == nullptr));
    DP_FUZZ_CHECK(search.marker == nullptr || search.marker->outcome == search.outcome);
    // A lookup answer is either blocked or a plain failure.
    DP_FUZZ_CHECK(lookup.outcome == dp::PageOutcome::Empty || dp::IsBlocked(lookup.outcome));
    // A block of a lookup answer is one of a search answer too, unless the
    // page holds the item list.
    DP_FUZZ_CHECK(!dp::IsBlocked(lookup.outcome) || search.outcome == lookup.outcome ||
                  search.outcome == dp::PageOutcome::Normal);

    for (const std::string& pattern : patterns) {
        dp::RegexObject regex;
        DP_FUZZ_CHECK(regex.Search(pattern, answer.page));
        const int count = regex.MatchCount();
        // An item match needs the list markup, so such a page is never
        // classified as anything but a normal page (or a login or
        // verification address).
        if (count > 0 && &pattern != &patterns[2]) {
            DP_FUZZ_CHECK(search.outcome == dp::PageOutcome::Normal ||
                          search.outcome == dp::PageOutcome::Login ||
                          search.outcome == dp::PageOutcome::Verification);
        }
        for (int i = 1; i <= count; ++i) {
            for (int group = 1; group <= 6; ++group)
                (void)regex.SubMatchText(i, group);
        }
    }
    return 0;
}
