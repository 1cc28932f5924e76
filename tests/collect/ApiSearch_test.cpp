// Presses against a marketplace that serves its JSON search API: the token
// handshake, the signature, the block codes, counts with 万 and +, titles
// with markup; and a marketplace that serves only the API, which the classic
// rule cannot read and h5api then reads.
#include <gtest/gtest.h>

#include <string>

#include "collect/CollectJob.h"
#include "collect/TokenJar.h"
#include "net/WebRequest.h"
#include "press/WorkOutcome.h"
#include "rules/ItemText.h"
#include "rules/RuleBook.h"
#include "rules/SearchAddressing.h"
#include "sim/SimApi.h"
#include "support/SimSession.h"
#include "text/Cp936.h"
#include "text/Md5.h"
#include "text/Number.h"

namespace dp::tests {
namespace {

// Every row of the press holds the API's items of its pages, as the API
// wrote them: the count from its 万/+ form, the title as plain text.
void ExpectApiRows(const ItemTable& table, const sim::SimMarketplace& sim,
                   const std::string& keyword, int source, int sort, int pages, int firstRow = 0) {
    // Page p asks the simulator for items from offset (p - 1) * 44, so page 3 reads from offset
    // 88.
    for (int page = 1; page <= pages; ++page) {
        auto items = sim.SearchItems(keyword, source, sort, (page - 1) * 44);
        // The simulator's search can give more items than one API answer carries, so the expected
        // items are cut to kApiItemsPerPage.
        items.resize(std::min<size_t>(items.size(), sim::kApiItemsPerPage));
        // Rows follow the collector's reservation layout, not the API page size. For example, page
        // 1 of source 1, sort 1 spans 48 rows, and any row past the API's items must stay empty.
        const int offset = PageOffset(source, sort, page);
        const int run = PageRunLength(source, sort, page);
        for (int i = 0; i < run; ++i) {
            const int row = firstRow + offset + i;
            SCOPED_TRACE(testing::Message() << "page " << page << " row " << row);
            ItemRow cells = table.Row(row);
            // The delisting cell is filled by the lookups, so it is cleared before the row is
            // compared.
            cells[kColDelist].clear();
            if (i >= static_cast<int>(items.size())) {
                EXPECT_EQ(cells, ItemRow{});
                continue;
            }
            const sim::SimItem& item = items[static_cast<size_t>(i)];
            // Column one is the 1-based row number across the whole table. The count column
            // expects the whole number that the API's 万/+ form stands for.
            const ItemRow expected = {IntegerToText(row + 1),
                                      IntegerToText(page),
                                      item.title,
                                      item.price,
                                      sim::ApiSalesCount(item.count),
                                      item.seller,
                                      "",
                                      item.address,
                                      item.id};
            ASSERT_EQ(cells, expected);
        }
    }
}

class ApiSearch : public testing::Test {
  protected:
    // RuleBook and TokenJar are shared by every test. Without this reset, an active rule or a
    // token left by an earlier test would change which address is asked and how many requests are
    // made.
    ApiSearch() {
        RuleBook::Shared().Reset();
        TokenJar::Shared().Clear();
        s.sim.SetMarkup(sim::Markup::Api);
        s.window->SetKeyword(keyword);
    }
    // Reset again so the next test starts with no active rule and no token, whatever this one
    // left.
    ~ApiSearch() override {
        RuleBook::Shared().Reset();
        TokenJar::Shared().Clear();
    }
    std::vector<sim::RequestRecord> ApiRequests() const { return s.Requests(sim::kApiPath); }
    // True when any Cookie header of the request holds the token cookie's name.
    static bool CarriesToken(const sim::RequestRecord& r) {
        for (const auto& [name, value] : r.headers) {
            if (name == "Cookie" && value.find(sim::kTokenCookie) != std::string::npos)
                return true;
        }
        return false;
    }
    std::string keyword = "连衣裙";
    SimSession s;
};

// With no rule set active, the classic rule meets a marketplace that serves only the API. The
// press must still fill its three pages and make h5api the active rule.
TEST_F(ApiSearch, ClassicMeetsAnApiOnlyMarketplaceAndH5apiTakesOver) {
    s.window->SetChoices(1, 1, 3);
    s.Press();
    ASSERT_TRUE(s.WaitForCompletion());
    ExpectApiRows(s.table, s.sim, keyword, 1, 1, 3);
    EXPECT_EQ(RuleBook::Shared().Active()->Name(), "h5api");
    const std::string said = std::string("已改用页面规则：") + "h5api 2026-12-20";
    // Exactly one message after the first press, and it names the rule switched to.
    ASSERT_EQ(s.window->Messages().size(), 1u);
    EXPECT_NE(s.window->Messages()[0].text.find(said), std::string::npos)
        << s.window->Messages()[0].text;
    // The next press asks the API at once, with the token it holds.
    s.sim.ClearRequestLog();
    s.Press();
    ASSERT_TRUE(s.WaitForCompletion());
    // No classic /search request is made. The three API requests, one for each page, show that
    // none was spent fetching a token.
    EXPECT_TRUE(s.Requests("/search").empty());
    EXPECT_EQ(ApiRequests().size(), 3u);
    // Counted over both presses, the completion text has been shown once.
    EXPECT_EQ(s.window->MessageCount(CompletionText()), 1);
}

TEST_F(ApiSearch, EverySourceAndSortReadsItsItems) {
    // h5api is made active directly, so no classic attempt comes first.
    RuleBook::Shared().SetActive("h5api");
    for (int source = 1; source <= 2; ++source) {
        for (int sort = 1; sort <= 2; ++sort) {
            SCOPED_TRACE(testing::Message() << source << sort);
            // Each press appends its block, so expected rows start at the table's size before the
            // press.
            const int firstRow = s.table.RowCount();
            s.window->SetChoices(source, sort, 2);
            s.Press();
            ASSERT_TRUE(s.WaitForCompletion());
            ExpectApiRows(s.table, s.sim, keyword, source, sort, 2, firstRow);
        }
    }
}

TEST_F(ApiSearch, TheTokenIsFetchedOnceAndRenewedWhenItExpires) {
    RuleBook::Shared().SetActive("h5api");
    s.window->SetChoices(1, 2, 1);
    s.Press();
    ASSERT_TRUE(s.WaitForCompletion());
    auto requests = ApiRequests();
    ASSERT_EQ(requests.size(), 2u);  // without a token, then with the one given
    EXPECT_FALSE(CarriesToken(requests[0]));
    EXPECT_TRUE(CarriesToken(requests[1]));
    ExpectApiRows(s.table, s.sim, keyword, 1, 2, 1);

    s.sim.ClearRequestLog();
    s.Press();
    ASSERT_TRUE(s.WaitForCompletion());
    // The token kept from the first press serves the second, so one request is enough.
    EXPECT_EQ(ApiRequests().size(), 1u);

    s.sim.ExpireTokens();
    s.sim.ClearRequestLog();
    const int firstRow = s.table.RowCount();
    s.Press();
    ASSERT_TRUE(s.WaitForCompletion());
    // Once the simulator expires its tokens, the press again needs two requests, as on the first
    // press.
    EXPECT_EQ(ApiRequests().size(), 2u);
    ExpectApiRows(s.table, s.sim, keyword, 1, 2, 1, firstRow);
}

// Each code of a block gives the message the tool has for that block, once
// for the press; a signature the marketplace rejects is the tool's own fault.
TEST_F(ApiSearch, EachRetCodeGivesItsMessageOncePerPress) {
    RuleBook::Shared().SetActive("h5api");
    const struct {
        const char* ret;
        PageOutcome outcome;
    } cases[] = {
        {"FAIL_SYS_USER_VALIDATE::哎哟喂,被挤爆啦,请稍后重试", PageOutcome::Verification},
        {"FAIL_SYS_SESSION_EXPIRED::Session过期", PageOutcome::Login},
        {"FAIL_SYS_LOGIN_ERROR::请先登录", PageOutcome::Login},
        {"RGV587_ERROR::SM::哎哟喂,被挤爆啦,请稍后重试", PageOutcome::Refused},
        {"FAIL_SYS_ILLEGAL_ACCESS::非法请求", PageOutcome::OwnFault},
    };
    // Three pages, so three page jobs meet the same code, yet the press must report it once.
    s.window->SetChoices(1, 1, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ret);
        s.sim.SetApiRet(c.ret);
        const size_t before = s.window->Messages().size();
        s.Press();
        ASSERT_TRUE(s.WaitForCompletion());
        const auto messages = s.window->Messages();
        ASSERT_EQ(messages.size(), before + 1);
        const std::string& text = messages.back().text;
        const std::string& title = OutcomeTitle(c.outcome);
        // The message must begin with the outcome's title (rfind at 0) and hold it only there:
        // searching from index 1 must find nothing.
        EXPECT_EQ(text.rfind(title, 0), 0u) << text;
        EXPECT_EQ(text.find(title, 1), std::string::npos) << text;
        // Every listed code is a block except the rejected signature.
        EXPECT_EQ(IsBlocked(c.outcome), c.outcome != PageOutcome::OwnFault);
    }
}

// The simulator checks the token and the signature of what it is sent.
TEST_F(ApiSearch, TheMarketplaceChecksTokenAndSignature) {
    const auto& rule = RuleBook::Shared().Find("h5api")->Definition();
    const SearchQuery query{keyword, 1, 1, 1};
    // Builds the h5api request directly and sends it. The cookies string is shared across calls,
    // so the cookie the marketplace sets on the first call goes out with the later ones.
    auto ask = [&](const std::string& token, bool rightSign, std::string* cookies) {
        RuleRequest request =
            BuildSearchRequest(rule, s.sim.BaseUrl(), query, token, 1700000000000);
        if (!rightSign) {
            const std::string sign = "sign=" + request.sign;
            // Only the sign parameter is swapped, for the MD5 of "x", so the token and every other
            // parameter stay as built.
            request.url.replace(request.url.find(sign), sign.size(), "sign=" + Md5Hex("x"));
        }
        WebRequestOptions options;
        options.cookies = cookies;
        return WebRequest(request.url, options);
    };
    std::string cookies;
    // With no token, the answer reports it empty and sets the token cookie in cookies.
    EXPECT_NE(ask("", true, &cookies).find("FAIL_SYS_TOKEN_EMPTY::"), std::string::npos);
    const size_t at = cookies.find("_m_h5_tk=");
    ASSERT_NE(at, std::string::npos) << cookies;
    // Skips the 9 characters of "_m_h5_tk=" and takes the next 32 as the token.
    const std::string token = cookies.substr(at + 9, 32);
    EXPECT_NE(ask(token, false, &cookies).find("FAIL_SYS_ILLEGAL_ACCESS::"), std::string::npos);
    const std::string answer = ask(token, true, &cookies);
    EXPECT_NE(answer.find("SUCCESS::"), std::string::npos);
    // With the right token and signature the answer succeeds, and its titles carry span markup of
    // class H.
    EXPECT_NE(answer.find("<span class=H>"), std::string::npos);
}

TEST_F(ApiSearch, TitlesWithMarkupAndEntitiesAreShownAsText) {
    RuleBook::Shared().SetActive("h5api");
    // Rows 0 and 1 must begin with these strings byte for byte: the tags, the bare ampersand and
    // "&amp;" reach the table as written, neither stripped nor decoded.
    s.sim.SetLeadingTexts({"A&B <b>粗</b> ", "&amp; "});
    s.window->SetChoices(2, 1, 1);
    s.Press();
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_EQ(s.table.Row(0)[kColTitle].rfind("A&B <b>粗</b> ", 0), 0u);
    EXPECT_EQ(s.table.Row(1)[kColTitle].rfind("&amp; ", 0), 0u);
    ExpectApiRows(s.table, s.sim, keyword, 2, 1, 1);
}

// Round trip: for each count, in both the payment and the receipt wording, CountOfForm reads
// ApiSalesText back as ApiSalesCount.
TEST(ApiCounts, ManAndPlusFormsReadAsWholeNumbers) {
    // What the marketplace writes reads back as the count the table shows.
    for (const char* count : {"5", "999", "2000", "2345", "9999", "10000", "15320", "123456"}) {
        SCOPED_TRACE(count);
        for (bool receipts : {false, true})
            EXPECT_EQ(CountOfForm(sim::ApiSalesText(count, receipts)), sim::ApiSalesCount(count));
    }
    EXPECT_EQ(sim::ApiSalesText("5", false), "5人付款");
    // Below ten thousand the count is cut down to hundreds with a +: 2345 is written 2300+.
    EXPECT_EQ(sim::ApiSalesText("2345", false), "2300+人付款");
    EXPECT_EQ(sim::ApiSalesText("10000", false), "1万+人付款");
    // From ten thousand the count is written in 万 with one decimal, and the receipts flag switches
    // 人付款 to 人收货: 15320 becomes 1.5万+人收货.
    EXPECT_EQ(sim::ApiSalesText("15320", true), "1.5万+人收货");
}

}  // namespace
}  // namespace dp::tests
