#include <set>

#include "FuzzInput.h"
#include "net/MergeCookies.h"
#include "text/Text.h"
#include "text/Utf8.h"

namespace {

// Well-formed UTF-8: no stray bytes, so removing spaces cannot join bytes
// into a new ideographic space.
bool WellFormed(const std::string& text) {
    return dp::ValidUtf8Prefix(text) == text.size();
}

bool EndsWithDeleted(const std::string& entry) {
    static const std::string deleted = "=deleted";
    return entry.size() >= deleted.size() &&
           entry.compare(entry.size() - deleted.size(), deleted.size(), deleted) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto p = dp::tests::Pieces(data, size, 2);
    const std::string oldText = p[0];
    const bool wellFormed = WellFormed(p[0]) && WellFormed(p[1]);
    const std::string merged = dp::MergeCookies(p[0], p[1]);
    DP_FUZZ_CHECK(merged == p[0]);
    DP_FUZZ_CHECK(p[1].find(' ') == std::string::npos);
    if (!wellFormed)
        return 0;
    // No deleted cookie and no exact duplicate survives.
    std::set<std::string> seen;
    for (const std::string& entry : dp::Split(merged, "; ")) {
        DP_FUZZ_CHECK(!EndsWithDeleted(entry));
        DP_FUZZ_CHECK(seen.insert(entry).second);
    }
    // Several new cookies of one name all stay; old ones collapse to one per
    // name, so merging nothing new is idempotent.
    std::string once = oldText;
    std::string none;
    dp::MergeCookies(once, none);
    std::string twice = once;
    DP_FUZZ_CHECK(dp::MergeCookies(twice, none) == once);
    return 0;
}
