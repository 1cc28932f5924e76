// File names from any keyword: every name part is one a file system takes,
// and the parts of one run never meet, also where case is ignored.
#include <algorithm>
#include <set>

#include "FuzzInput.h"
#include "cli/SafeFileName.h"
#include "text/Text.h"
#include "text/Utf8.h"

namespace {

void CheckStem(const std::string& stem) {
    DP_FUZZ_CHECK(!stem.empty());
    DP_FUZZ_CHECK(stem != "." && stem != "..");
    DP_FUZZ_CHECK(dp::ValidUtf8Prefix(stem) == stem.size());
    for (unsigned char c : stem) {
        DP_FUZZ_CHECK(c >= 0x20 && c != 0x7F);
        DP_FUZZ_CHECK(std::string_view("/\\<>:\"|?*").find(static_cast<char>(c)) ==
                      std::string_view::npos);
    }
    DP_FUZZ_CHECK(stem.front() != ' ' && stem.back() != ' ' && stem.back() != '.');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> keywords = dp::tests::Pieces(data, size, 4);
    for (const std::string& keyword : keywords) {
        const std::string stem = dp::cli::SafeFileStem(keyword);
        CheckStem(stem);
        DP_FUZZ_CHECK(stem.size() <= dp::cli::kMaxStemBytes);
    }
    const std::vector<std::string> stems = dp::cli::DistinctFileStems(keywords, {"merged"});
    DP_FUZZ_CHECK(stems.size() == keywords.size());
    std::set<std::string> seen{"merged"};
    for (const std::string& stem : stems) {
        CheckStem(stem);
        DP_FUZZ_CHECK(seen.insert(dp::AsciiLower(stem)).second);
    }
    return 0;
}
