// What a fetched page is, told from its status, its address and its text:
// one fixture page per marker, each read as UTF-8 and as GBK.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "collect/ItemPatterns.h"
#include "collect/PageClassification.h"
#include "rules/AnswerText.h"
#include "text/Cp936.h"
#include "text/Text.h"

namespace dp::tests {
namespace {

std::string Fixture(const std::string& name) {
    if (name.empty())
        return {};
    std::ifstream in(std::string(DP_FIXTURE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

constexpr const char* kSearch =
    "https://s.taobao.com/search?&promote=0&sort=renqi-desc&tab=all&q=%C1%AC&s=0";

struct Case {
    const char* fixture;  // "" for no body
    int status;
    const char* finalUrl;
    PageOutcome search;  // as a search answer
    PageOutcome lookup;  // as the answer of a lookup source
    RequestFailure failure = RequestFailure::None;
};

// clang-format off
const Case kCases[] = {
    // The item list wins over every other sign: titles are the sellers' words
    // ("滑块", "请输入验证码"), and every page links the login page. A lookup
    // answer has no such list: one that gave no time and holds such words
    // counts as a verification.
    {"search-normal.html", 200, kSearch, PageOutcome::Normal, PageOutcome::Verification},
    {"search-no-results.html", 200, kSearch, PageOutcome::NoResults, PageOutcome::Empty},
    {"search-changed-cards.html", 200, kSearch, PageOutcome::MarkupChanged, PageOutcome::Empty},
    {"search-changed-config.html", 200, kSearch, PageOutcome::MarkupChanged, PageOutcome::Empty},
    // A login page in place of the search page, and after a redirect.
    {"login-form.html", 200, kSearch, PageOutcome::Login, PageOutcome::Login},
    {"login-form.html", 200, "https://login.taobao.com/member/login.jhtml?redirectURL=https%3A%2F%2Fs.taobao.com%2Fsearch", PageOutcome::Login, PageOutcome::Login},
    {"login-classic.html", 200, "http://127.0.0.1:8080/member/login.jhtml?redirectURL=x", PageOutcome::Login, PageOutcome::Login},
    {"login-classic.html", 200, kSearch, PageOutcome::Login, PageOutcome::Login},
    // A redirect to a login host whose page could not be read.
    {"", 0, "https://LOGIN.TMALL.COM/?redirectURL=x", PageOutcome::Login, PageOutcome::Login},
    {"verify-slider.html", 200, kSearch, PageOutcome::Verification, PageOutcome::Verification},
    {"verify-slider.html", 200, "https://s.taobao.com/search/_____tmd_____/punish?x5secdata=xd1", PageOutcome::Verification, PageOutcome::Verification},
    {"verify-captcha.html", 200, kSearch, PageOutcome::Verification, PageOutcome::Verification},
    {"verify-unusual-traffic.html", 200, kSearch, PageOutcome::Verification, PageOutcome::Verification},
    // A verification page sent with a refusal status asks for the verification.
    {"verify-slider.html", 403, kSearch, PageOutcome::Verification, PageOutcome::Verification},
    {"refused-403.html", 403, kSearch, PageOutcome::Refused, PageOutcome::Refused},
    {"refused-429.html", 429, kSearch, PageOutcome::Refused, PageOutcome::Refused},
    {"refused-503.html", 503, kSearch, PageOutcome::Refused, PageOutcome::Refused},
    // A refusal whose body was cut off is still a refusal.
    {"", 503, kSearch, PageOutcome::Refused, PageOutcome::Refused},
    // Empty answers: only these may be the marketplace quietly blocking the address.
    {"", 0, "", PageOutcome::Empty, PageOutcome::Empty},
    {"", 200, kSearch, PageOutcome::Empty, PageOutcome::Empty},
    // An error status or a page that is no known page is malformed as a
    // search answer; a lookup answer that gave no time is a plain failure.
    {"error-404.html", 404, kSearch, PageOutcome::Malformed, PageOutcome::Empty},
    {"unknown-page.html", 200, kSearch, PageOutcome::Malformed, PageOutcome::Empty},
    // A search page's markers on an error page are no search page.
    {"search-changed-cards.html", 500, kSearch, PageOutcome::Malformed, PageOutcome::Empty},
    // Failed requests are named by their failure, as a search answer and as a lookup answer.
    {"", 0, "", PageOutcome::ConnectionFailed, PageOutcome::ConnectionFailed, RequestFailure::ConnectionFailed},
    {"", 0, "", PageOutcome::TimedOut, PageOutcome::TimedOut, RequestFailure::TimedOut},
    {"", 200, kSearch, PageOutcome::TimedOut, PageOutcome::TimedOut, RequestFailure::TimedOut},
    {"", 200, kSearch, PageOutcome::Oversized, PageOutcome::Oversized, RequestFailure::Oversized},
    {"", 200, kSearch, PageOutcome::Malformed, PageOutcome::Malformed, RequestFailure::Malformed},
    // A block goes before the failure: a redirect to the login page that timed out is a login.
    {"", 0, "https://login.taobao.com/member/login.jhtml", PageOutcome::Login, PageOutcome::Login, RequestFailure::TimedOut},
    {"", 403, kSearch, PageOutcome::Refused, PageOutcome::Refused, RequestFailure::TimedOut},
};
// clang-format on

PageAnswer AnswerOf(const Case& c, bool gbk) {
    PageAnswer answer;
    answer.status = c.status;
    answer.finalUrl = c.finalUrl;
    const std::string page = Fixture(c.fixture);
    // The same page written in GBK (and saying so) reaches the markers as the
    // collector decodes it.
    answer.page =
        gbk ? AnswerText(Utf8ToGbkText(Replace(page, "charset=\"utf-8\"", "charset=\"gbk\"")), {},
                         KeywordCharset::Gbk)
            : page;
    answer.failure = c.failure;
    return answer;
}

TEST(PageClassification, EachFixtureInEitherEncodingHasItsClass) {
    for (const Case& c : kCases) {
        for (const bool gbk : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.fixture << " " << c.status << " " << c.finalUrl
                                            << (gbk ? " GBK" : " UTF-8"));
            const PageAnswer answer = AnswerOf(c, gbk);
            ASSERT_EQ(answer.page.empty(), std::string(c.fixture).empty());
            EXPECT_EQ(ClassifySearchAnswer(answer).outcome, c.search);
            EXPECT_EQ(ClassifyLookupAnswer(answer).outcome, c.lookup);
        }
    }
}

// Every marker of the table is shown by a fixture of its class, so none is
// there without a page that needs it.
TEST(PageClassification, EveryMarkerHasAFixtureOfItsClass) {
    for (const PageMarker& marker : PageMarkers()) {
        SCOPED_TRACE(marker.text);
        bool shown = false;
        for (const Case& c : kCases) {
            if (c.search != marker.outcome)
                continue;
            const PageAnswer answer = AnswerOf(c, false);
            switch (marker.place) {
                case MarkerPlace::Status:
                    shown = shown || std::to_string(c.status) == marker.text;
                    break;
                case MarkerPlace::Address:
                case MarkerPlace::Page: {
                    std::string where =
                        marker.place == MarkerPlace::Address ? answer.finalUrl : answer.page;
                    std::string text = marker.text;
                    for (std::string* s : {&where, &text}) {
                        for (char& ch : *s)
                            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                    }
                    shown = shown || where.find(text) != std::string::npos;
                    break;
                }
            }
        }
        EXPECT_TRUE(shown);
    }
}

// The item list markup the classification looks for is what both item
// patterns need, byte for byte.
TEST(PageClassification, ListMarkupIsPartOfBothItemPatterns) {
    ASSERT_FALSE(ItemListMarkup().empty());
    for (const std::string& piece : ItemListMarkup()) {
        EXPECT_NE(PaymentsPattern().find(piece), std::string::npos) << piece;
        EXPECT_NE(ReceiptsPattern().find(piece), std::string::npos) << piece;
    }
}

}  // namespace
}  // namespace dp::tests
