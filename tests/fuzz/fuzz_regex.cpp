#include "FuzzInput.h"
#include "collect/ItemPatterns.h"
#include "lookup/StampPattern.h"
#include "regex/RegexObject.h"

// The three patterns the system runs on pages it does not control.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string patterns[] = {dp::PaymentsPattern(), dp::ReceiptsPattern(),
                                           dp::kStampPattern};
    const std::string subject(reinterpret_cast<const char*>(data), size);
    for (const std::string& pattern : patterns) {
        dp::RegexObject regex;
        DP_FUZZ_CHECK(regex.Search(pattern, subject));
        const int count = regex.MatchCount();
        for (int i = 1; i <= count; ++i) {
            for (int group = 1; group <= 6; ++group)
                (void)regex.SubMatchText(i, group);
        }
    }
    return 0;
}
