// The batch command's options and files on hostile input: every mistake is
// one line, and what is taken is what the command can use.
#include "FuzzInput.h"
#include "batch/BatchOptions.h"
#include "text/Cp936.h"

namespace {

bool OneLine(const std::string& text) {
    return !text.empty() && text.find_first_of("\r\n") == std::string::npos;
}

void CheckKeyword(const std::string& keyword) {
    DP_FUZZ_CHECK(!keyword.empty());
    DP_FUZZ_CHECK(keyword.front() != ' ' && keyword.back() != ' ');
    for (unsigned char c : keyword)
        DP_FUZZ_CHECK(c >= 0x20 && c != 0x7F);
    // Every character survives the marketplace's encoding.
    DP_FUZZ_CHECK(dp::FitsGbk(keyword));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> arguments = dp::tests::Pieces(data, size, 8);
    const dp::batch::BatchOptions options = dp::batch::ParseBatchOptions(arguments);
    if (options.outcome == dp::batch::BatchOptions::Outcome::Error) {
        DP_FUZZ_CHECK(OneLine(options.message));
    } else if (options.outcome == dp::batch::BatchOptions::Outcome::Run) {
        DP_FUZZ_CHECK(!options.keywords.empty() || !options.keywordsFile.empty());
        DP_FUZZ_CHECK(options.pages >= 1 && options.pages <= 3);
        for (const std::string& keyword : options.keywords)
            CheckKeyword(keyword);
    }
    // The same bytes as a keywords file and as a cookie file.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const dp::batch::KeywordsFile file = dp::batch::ParseKeywordsFile(bytes);
    if (file.error.empty()) {
        for (const std::string& keyword : file.keywords)
            CheckKeyword(keyword);
    } else {
        DP_FUZZ_CHECK(OneLine(file.error));
    }
    const dp::batch::CookieFile cookie = dp::batch::ParseCookieFile(bytes);
    DP_FUZZ_CHECK(cookie.error.empty() ? !cookie.cookie.empty()
                                       : OneLine(cookie.error) && cookie.cookie.empty());
    return 0;
}
