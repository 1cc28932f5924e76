// The seller's login cookie on hostile input: the pasted text and the
// addresses the routing judges.
#include "FuzzInput.h"
#include "net/CookieRouting.h"
#include "net/CookieText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto p = dp::tests::Pieces(data, size, 3);
    const dp::CookieText parsed = dp::ParseCookieText(p[0]);
    if (parsed.refusal == dp::CookieRefusal::None) {
        // What is taken is one non-empty header value within the limit.
        DP_FUZZ_CHECK(!parsed.cookie.empty());
        DP_FUZZ_CHECK(parsed.cookie.size() <= dp::kMaxCookieBytes);
        DP_FUZZ_CHECK(parsed.cookie.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
    } else {
        DP_FUZZ_CHECK(parsed.cookie.empty());
    }
    // Wherever the cookie may go, the search host itself may have it too.
    if (dp::LoginCookieMayGo(p[1], p[2]))
        DP_FUZZ_CHECK(dp::LoginCookieMayGo(p[1], p[1]));
    return 0;
}
