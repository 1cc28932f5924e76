/*
 * Checks the simulated marketplace end to end. A fixture starts the simulator under a fixed clock,
 * and the tests send requests through the raw client, httplib or `WebRequest`. They compare the
 * pages against the simulator's own ground truth from `SearchItems` and `ItemById`. Other tests
 * set faults, scripted answers, latency, blocking and cookies on endpoints or items, then check
 * what the connection or the page classification shows. The rest cover the request log, extra
 * routes, stopping and restarting, and listening on loopback only.
 */
#include "sim/SimMarketplace.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "MatchAll.h"
#include "RawClient.h"
#include "collect/ItemPatterns.h"
#include "collect/PageClassification.h"
#include "net/WebRequest.h"
#include "rules/AnswerText.h"
#include "sim/PageMarkup.h"
#include "support/TestClock.h"
#include "text/Clock.h"
#include "text/Cp936.h"
#include "text/Version.h"

namespace dp::tests {
namespace {

using namespace std::chrono_literals;

// The path of the second lookup service, which several tests post an item id to.
constexpr const char* kServiceB = "/stock_oper/4c2f8e1a6b0d93f5e7a1c4b8d2f06e39";
// The fixture's clock returns this moment, so delisting times are checked to fall within the week
// after it.
constexpr int64_t kNow = 1796000000;  // 2026-11-30 08:53:20 marketplace time

class SimMarketplaceTest : public testing::Test {
  protected:
    // An `ASSERT` in `SetUp` ends the test before its body runs if the simulator fails to start.
    void SetUp() override { ASSERT_TRUE(m_sim.Start()); }

    RawReply Send(const std::string& request, int timeoutMs = 10000) {
        return Exchange(m_sim.Port(), request, timeoutMs);
    }

    // Scans the first three result pages for one fixed keyword, source 1 and sort 2. It picks the
    // first item whose address starts with "//" exactly when a protocol-relative address is asked
    // for.
    sim::SimItem SomeItem(bool protocolRelative = false) {
        for (int offset : {0, 44, 88}) {
            for (const auto& item : m_sim.SearchItems("台灯", 1, 2, offset)) {
                if ((item.address.rfind("//", 0) == 0) == protocolRelative) {
                    return item;
                }
            }
        }
        // The test goes on with an empty item after recording the failure, so later checks fail
        // too.
        ADD_FAILURE() << "no such item";
        return {};
    }

    // Declared before `m_sim`, so the override is in place while the simulator is built and is
    // destroyed only after it.
    ScopedClockOverride m_clock{[] { return std::chrono::system_clock::from_time_t(kNow); }};
    sim::SimMarketplace m_sim;
};

// source and sort go to `SearchItems` and `ItemPattern`. The keyword follows head, and the offset
// follows middle.
struct QueryForm {
    int source;
    int sort;
    const char* head;  // up to the keyword
    const char* middle;
};

TEST_F(SimMarketplaceTest, FourQueryFormsAndThreeOffsetsGiveTheGroundTruth) {
    // The renqi-desc forms stand for sort 1 and carry bcoffset=1. tab=mall stands for source 2.
    const QueryForm forms[] = {
        {1, 1, "/search?&promote=0&sort=renqi-desc&tab=all&q=", "&apassall=1&bcoffset=1&s="},
        {1, 2, "/search?&promote=0&sort=sale-desc&tab=all&q=", "&apassall=1&s="},
        {2, 1, "/search?&promote=0&sort=renqi-desc&tab=mall&q=", "&apassall=1&bcoffset=1&s="},
        {2, 2, "/search?&promote=0&sort=sale-desc&tab=mall&q=", "&apassall=1&s="},
    };
    const std::string keyword = "连衣裙 夏";
    for (const auto& form : forms) {
        for (int offset : {0, 44, 88}) {
            SCOPED_TRACE(std::string(form.head) + std::to_string(offset));
            // The keyword is converted to GBK and every byte percent-encoded, the same way the
            // collector sends it.
            const auto reply = Send(Get(form.head + PercentEncodeAll(Utf8ToGbkText(keyword)) +
                                        form.middle + std::to_string(offset)));
            ASSERT_EQ(reply.status, 200);
            EXPECT_NE(reply.head.find("charset=GBK"), std::string::npos);
            // The declared length must equal the bytes received, so the whole page arrived.
            EXPECT_EQ(ContentLength(reply.head), static_cast<long>(reply.body.size()));
            EXPECT_GT(reply.body.size(), 300u * 1024);

            const auto truth = m_sim.SearchItems(keyword, form.source, form.sort, offset);
            // Only the first page of source 1 with sort 1 is expected to hold 48 items; every
            // other page holds 44.
            const size_t expected = form.source == 1 && form.sort == 1 && offset == 0 ? 48 : 44;
            ASSERT_EQ(truth.size(), expected);
            // The page is decoded back to UTF-8 before matching. Capture groups 1 to 6 must match
            // count, price, address, title, seller and id, in the simulator's order.
            const auto matches = MatchAll(ItemPattern(form.sort), GbkToUtf8(reply.body));
            ASSERT_EQ(matches.size(), expected);
            for (size_t i = 0; i < expected; ++i) {
                EXPECT_EQ(matches[i][1], truth[i].count);
                EXPECT_EQ(matches[i][2], truth[i].price);
                EXPECT_EQ(matches[i][3], truth[i].address);
                EXPECT_EQ(matches[i][4], truth[i].title);
                EXPECT_EQ(matches[i][5], truth[i].seller);
                EXPECT_EQ(matches[i][6], truth[i].id);
            }
            // The addresses lead back to this simulator.
            EXPECT_NE(truth[0].address.find("//127.0.0.1:" + std::to_string(m_sim.Port()) +
                                            "/item.htm?id="),
                      std::string::npos);
        }
    }
}

TEST_F(SimMarketplaceTest, LookupServicesAnswerWithTheirMarkers) {
    const sim::SimItem item = SomeItem();
    // Both lookup markers embed the delisting time in this text form.
    const std::string time = sim::MarketTimeText(item.delistUnixSeconds);
    EXPECT_GT(item.delistUnixSeconds, kNow);
    EXPECT_LE(item.delistUnixSeconds, kNow + 7 * 24 * 3600);

    const std::string markerA = "<span id=\"jg\">下架时间  " + time + "  </span></td>";
    // The item address as the lookup sends it (raw UTF-8) and percent-encoded.
    for (const std::string& url : {item.address, PercentEncodeAll(item.address)}) {
        // The form body is not encoded, so the button value goes out as raw UTF-8. The same marker
        // is expected whether the address is raw or percent-encoded.
        const auto reply = Send(Post("/xjsj/search", "button=查询&url=" + url));
        EXPECT_EQ(reply.status, 200);
        EXPECT_NE(reply.head.find("charset=utf-8"), std::string::npos);
        EXPECT_NE(reply.body.find(markerA), std::string::npos) << reply.body;
    }
    const std::string markerB =
        "<td width=\"150px\"  style=\" width:150px; overflow:hidden\" "
        "class=\"text_align_center\">" +
        time + "</td>";
    // The second service is asked by item id rather than by address.
    const auto reply = Send(Post(kServiceB, "item_id=" + item.id));
    EXPECT_NE(reply.body.find(markerB), std::string::npos) << reply.body;

    // An unknown item gets an answer without the markers.
    EXPECT_EQ(Send(Post(kServiceB, "item_id=x")).body.find("text_align_center"), std::string::npos);
}

TEST_F(SimMarketplaceTest, ItemPageStampIsTheGroundTruth) {
    for (bool protocolRelative : {false, true}) {
        const sim::SimItem item = SomeItem(protocolRelative);
        const auto truth = m_sim.ItemById(item.id);
        ASSERT_TRUE(truth.has_value());
        EXPECT_EQ(truth->delistUnixSeconds, item.delistUnixSeconds);
        // The item page is fetched by id, once for an absolute address and once for a
        // protocol-relative one.
        const auto reply = Send(Get("/item.htm?id=" + item.id));
        ASSERT_EQ(reply.status, 200);
        EXPECT_GT(reply.body.size(), 100u * 1024);
        const size_t pos = reply.body.find("&ends=");
        ASSERT_NE(pos, std::string::npos);
        // The stamp is in milliseconds: 13 digits after "&ends=". A delisting at 1796100000 would
        // read "1796100000000".
        EXPECT_EQ(reply.body.substr(pos + 6, 13), std::to_string(item.delistUnixSeconds * 1000));
        // The title appears in the page in its GBK form.
        EXPECT_NE(reply.body.find(Utf8ToGbkText(item.title)), std::string::npos);
    }
    // A non-numeric id gets 404, unlike the numeric ids in the next test.
    EXPECT_EQ(Send(Get("/item.htm?id=abc")).status, 404);
}

// The demo answers for a seller's own items too: any id that no search
// listed has a fixed moment of the week, the same at every request.
TEST_F(SimMarketplaceTest, AnyItemIdHasAStableDelistingTime) {
    // Ids no search listed, so the simulator has to derive their times.
    for (const std::string id : {"620000000001", "620000000002", "100000"}) {
        const auto item = m_sim.ItemById(id);
        ASSERT_TRUE(item.has_value());
        EXPECT_GT(item->delistUnixSeconds, kNow);
        EXPECT_LE(item->delistUnixSeconds, kNow + 7 * 24 * 3600);
        // A second lookup of the same id must give the same moment.
        EXPECT_EQ(m_sim.ItemById(id)->delistUnixSeconds, item->delistUnixSeconds);
        const std::string time = sim::MarketTimeText(item->delistUnixSeconds);
        EXPECT_NE(Send(Post(kServiceB, "item_id=" + id)).body.find(time), std::string::npos);
    }
    // Two neighbouring ids must still get different moments.
    EXPECT_NE(m_sim.ItemById("620000000001")->delistUnixSeconds,
              m_sim.ItemById("620000000002")->delistUnixSeconds);
}

TEST_F(SimMarketplaceTest, VersionPageIsSettable) {
    // Uses httplib instead of the raw client.
    httplib::Client client("127.0.0.1", m_sim.Port());
    auto result = client.Get("/40.html");
    ASSERT_TRUE(result);
    // By default the page shows the build's `kVersion`.
    EXPECT_NE(result->body.find(std::string("<p>版本：") + kVersion + "</p>"), std::string::npos);
    m_sim.SetVersionPage("<p>版本：3.5</p>");
    result = client.Get("/40.html");
    ASSERT_TRUE(result);
    // After `SetVersionPage` the body is exactly the text that was set.
    EXPECT_EQ(result->body, "<p>版本：3.5</p>");
}

TEST_F(SimMarketplaceTest, EachFaultIsVisibleOnTheConnection) {
    const sim::SimItem item = SomeItem();
    // One request is reused for every case. Each `SetFault` on the item page replaces the one
    // before it, which the later expectations rely on.
    const std::string page = Get("/item.htm?id=" + item.id);

    m_sim.SetFault(sim::Endpoint::ItemPage, sim::Fault::Refuse);
    auto reply = Send(page);
    // With Refuse the connection ends with no bytes and without waiting for the time-out.
    EXPECT_TRUE(reply.bytes.empty());
    EXPECT_FALSE(reply.timedOut);

    m_sim.SetFault(sim::Endpoint::ItemPage, sim::Fault::CloseMidAnswer);
    reply = Send(page);
    EXPECT_EQ(reply.status, 200);
    EXPECT_GT(reply.body.size(), 0u);
    // With CloseMidAnswer the head promises more bytes than the connection delivers before
    // closing.
    EXPECT_LT(static_cast<long>(reply.body.size()), ContentLength(reply.head));
    EXPECT_FALSE(reply.timedOut);

    m_sim.SetFault(sim::Endpoint::ItemPage, sim::Fault::EmptyBody);
    reply = Send(page);
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.empty());

    m_sim.SetFault(sim::Endpoint::ItemPage, sim::Fault::NotFound);
    reply = Send(page);
    EXPECT_EQ(reply.status, 404);
    EXPECT_FALSE(reply.body.empty());

    m_sim.SetFault(sim::Endpoint::ItemPage, sim::Fault::NoStamp);
    reply = Send(page);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.find("&ends="), std::string::npos);

    m_sim.SetFault(sim::Endpoint::ItemPage, sim::Fault::Silent);
    // A 300 ms time-out keeps the Silent case short; the server sends nothing in that time.
    reply = Send(page, 300);
    EXPECT_TRUE(reply.timedOut);
    EXPECT_TRUE(reply.bytes.empty());

    // A fault on the first lookup service, set separately from the item page's.
    m_sim.SetFault(sim::Endpoint::ServiceA, sim::Fault::NoMarkers);
    reply = Send(Post("/xjsj/search", "button=查询&url=" + item.address));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.find("<span id=\"jg\">下架时间"), std::string::npos);

    // After `ClearFaults` the item page is whole again and holds its stamp.
    m_sim.ClearFaults();
    EXPECT_NE(Send(page).body.find("&ends="), std::string::npos);
}

TEST_F(SimMarketplaceTest, ItemFaultsConcernOnlyTheirItem) {
    // Assumes this page lists at least two items, since the first two are used.
    const auto items = m_sim.SearchItems("kw", 1, 1, 0);
    m_sim.SetItemFault(items[0].id, sim::Endpoint::ServiceB, sim::Fault::NoMarkers);
    EXPECT_EQ(Send(Post(kServiceB, "item_id=" + items[0].id)).body.find("text_align_center"),
              std::string::npos);
    EXPECT_NE(Send(Post(kServiceB, "item_id=" + items[1].id)).body.find("text_align_center"),
              std::string::npos);
    // An item fault wins over the endpoint's.
    m_sim.SetFault(sim::Endpoint::ItemPage, sim::Fault::NotFound);
    // The item fault None overrides the endpoint's NotFound for this item only, so the two items
    // get 404 and 200.
    m_sim.SetItemFault(items[1].id, sim::Endpoint::ItemPage, sim::Fault::None);
    EXPECT_EQ(Send(Get("/item.htm?id=" + items[0].id)).status, 404);
    EXPECT_EQ(Send(Get("/item.htm?id=" + items[1].id)).status, 200);
}

TEST_F(SimMarketplaceTest, LatencyDelaysTheAnswer) {
    // A 1500 ms delay outlasts a 200 ms time-out. The default 10 s wait sees the answer.
    m_sim.SetLatencyMs(sim::Endpoint::Version, 1500);
    EXPECT_TRUE(Send(Get("/40.html"), 200).timedOut);
    EXPECT_EQ(Send(Get("/40.html")).status, 200);
}

TEST_F(SimMarketplaceTest, BlockedSearchPagesComeBackEmpty) {
    m_sim.SetBlocked(true);
    // Here `%61` encodes the ASCII keyword "a". The blocked search still answers 200, but with no
    // body.
    const auto reply = Send(Get("/search?&promote=0&sort=sale-desc&tab=all&q=%61&apassall=1&s=0"));
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.empty());
    EXPECT_EQ(Send(Get("/40.html")).status, 200);  // only the search is blocked
}

// Each scripted answer, as the client reads it, is what the page
// classification names it, on every endpoint.
TEST_F(SimMarketplaceTest, ScriptedAnswersAreWhatTheClassificationNames) {
    const std::string item = SomeItem().address;
    const std::string search = m_sim.BaseUrl() + "/search?&promote=0&sort=sale-desc&tab=all&q=" +
                               "%CC%A8%B5%C6&apassall=1&s=0";
    // Each row names a scripted answer and how the search page and a lookup page carrying it are
    // expected to be classified.
    const struct {
        sim::Answer answer;
        PageOutcome search;
        PageOutcome lookup;
    } answers[] = {
        {sim::Answer::Normal, PageOutcome::Normal, PageOutcome::Empty},
        {sim::Answer::LoginRedirect, PageOutcome::Login, PageOutcome::Login},
        {sim::Answer::Verification, PageOutcome::Verification, PageOutcome::Verification},
        {sim::Answer::Forbidden, PageOutcome::Refused, PageOutcome::Refused},
        {sim::Answer::TooManyRequests, PageOutcome::Refused, PageOutcome::Refused},
        {sim::Answer::Unavailable, PageOutcome::Refused, PageOutcome::Refused},
        {sim::Answer::ChangedMarkup, PageOutcome::MarkupChanged, PageOutcome::Empty},
        {sim::Answer::NoResults, PageOutcome::NoResults, PageOutcome::Empty},
    };
    for (const auto& a : answers) {
        for (const sim::Endpoint endpoint : {sim::Endpoint::Search, sim::Endpoint::ServiceA,
                                             sim::Endpoint::ServiceB, sim::Endpoint::ItemPage}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(a.answer) << " at endpoint "
                                            << static_cast<int>(endpoint));
            m_sim.ClearFaults();
            m_sim.SetAnswer(endpoint, a.answer);
            PageAnswer answer;
            WebRequestOptions options;
            options.responseStatus = &answer.status;
            options.finalUrl = &answer.finalUrl;
            std::string url = search;
            if (endpoint == sim::Endpoint::ServiceA || endpoint == sim::Endpoint::ServiceB) {
                // Both lookup services get the same method 1 request. Its body carries both the
                // item id and the address, so it fits either service.
                options.method = 1;
                options.body = "item_id=" + SomeItem().id + "&url=" + item;
                url = m_sim.BaseUrl() +
                      (endpoint == sim::Endpoint::ServiceA ? "/xjsj/search" : kServiceB);
            } else if (endpoint == sim::Endpoint::ItemPage) {
                url = item;
            }
            std::string headers;
            options.responseHeaders = &headers;
            // As the collector and the lookups read it: decoded by its charset.
            answer.page = AnswerText(WebRequest(url, options), headers, KeywordCharset::Gbk);
            if (endpoint == sim::Endpoint::Search) {
                EXPECT_EQ(ClassifySearchAnswer(answer).outcome, a.search);
            } else if (endpoint == sim::Endpoint::ItemPage && a.answer == sim::Answer::Normal) {
                // A normal item page holds its stamp.
                EXPECT_NE(answer.page.find("&ends="), std::string::npos);
            } else {
                // For the lookup services, and for the item page under any scripted answer other
                // than Normal.
                EXPECT_EQ(ClassifyLookupAnswer(answer).outcome, a.lookup);
            }
        }
    }
}

TEST_F(SimMarketplaceTest, AnswersLastForTheirCountPerKeywordOrUntilTheCookieComes) {
    const std::string base = m_sim.BaseUrl();
    // Redirects are not followed, so a login redirect shows as 302. The cookie string is copied
    // because the options take a pointer to it.
    auto status = [&](const std::string& path, const std::string& cookie = "") {
        int code = 0;
        std::string cookies = cookie;
        WebRequestOptions options;
        options.responseStatus = &code;
        options.noRedirect = true;
        options.cookies = &cookies;
        WebRequest(base + path, options);
        return code;
    };
    const std::string one = "/search?q=%61&s=0";
    const std::string other = "/search?q=%62&s=0";
    // The next two requests, then the page again.
    m_sim.SetAnswer(sim::Endpoint::Search, sim::Answer::Unavailable, 2);
    EXPECT_EQ(status(one), 503);
    EXPECT_EQ(status(other), 503);
    EXPECT_EQ(status(one), 200);
    // Per keyword: one press blocked, another not.
    m_sim.SetKeywordAnswer("b", sim::Answer::LoginRedirect);
    EXPECT_EQ(status(one), 200);
    EXPECT_EQ(status(other), 302);
    // The accepted cookie passes a login, among the browser's other cookies.
    m_sim.SetAcceptedCookie("_tb_token_=seller1");
    // The accepted cookie passes the login even among other cookies, while a different token value
    // is still redirected.
    EXPECT_EQ(status(other, "cna=x1; _tb_token_=seller1"), 200);
    EXPECT_EQ(status(other, "_tb_token_=seller2"), 302);
    // The login page the redirect leads to holds a login form.
    const auto reply = Send(Get("/member/login.jhtml?redirectURL=x"));
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("fm-login-id"), std::string::npos);
}

TEST_F(SimMarketplaceTest, TitlesCarryTheSearchedKeyword) {
    const std::string keyword = "台灯";
    // Every item of the first page must name the searched keyword in its title.
    for (const auto& item : m_sim.SearchItems(keyword, 1, 1, 0)) {
        EXPECT_NE(item.title.find(keyword), std::string::npos) << item.title;
        // The item page and the ground truth by id tell the same title.
        EXPECT_EQ(m_sim.ItemById(item.id)->title, item.title);
    }
}

TEST_F(SimMarketplaceTest, RequestLogKeepsTheRequestAsSent) {
    // Clears the log first, so only the two requests below are counted.
    m_sim.ClearRequestLog();
    // A raw HTTP/1.0 request with mixed-case header names, to check that the log keeps names,
    // case, order and version as sent.
    Send(
        "POST /xjsj/search?x=%41 HTTP/1.0\r\nAccept: */*\r\nUser-Agent: test\r\n"
        "Content-Length: 7\r\nX-b: 2\r\nx-a: 1\r\n\r\nurl=abc");
    Send(Get("/40.html"));
    const auto log = m_sim.RequestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/xjsj/search");
    // The query is logged apart from the path and stays percent-encoded.
    EXPECT_EQ(log[0].query, "x=%41");
    EXPECT_EQ(log[0].body, "url=abc");
    EXPECT_EQ(log[0].version, "HTTP/1.0");
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"Accept", "*/*"}, {"User-Agent", "test"}, {"Content-Length", "7"},
        {"X-b", "2"},      {"x-a", "1"},
    };
    EXPECT_EQ(log[0].headers, headers);
    EXPECT_EQ(log[1].method, "GET");
    EXPECT_EQ(log[1].version, "HTTP/1.1");
    m_sim.ClearRequestLog();
    EXPECT_TRUE(m_sim.RequestLog().empty());
}

TEST_F(SimMarketplaceTest, ExtraRoutesSendTheirHeadersAsWritten) {
    // An added route answers with its handler's response. Both header spellings must come out in
    // the given order and case.
    m_sim.SetRoute("/cookies", [](const sim::RequestRecord&) {
        sim::SimResponse response;
        response.headers = {{"Set-Cookie", "a=1; path=/"}, {"set-cookie", "b=2"}};
        response.body = "ok";
        return response;
    });
    const auto reply = Send(Get("/cookies"));
    EXPECT_EQ(reply.body, "ok");
    EXPECT_NE(reply.head.find("\r\nSet-Cookie: a=1; path=/\r\nset-cookie: b=2\r\n"),
              std::string::npos);
    // A path with no route gets 404.
    EXPECT_EQ(Send(Get("/nothing")).status, 404);
}

TEST_F(SimMarketplaceTest, StopReleasesAHeldConnection) {
    m_sim.SetFault(sim::Endpoint::Search, sim::Fault::Silent);
    // A second thread holds a connection against the silent search for up to a minute.
    auto held = std::async(std::launch::async, [port = m_sim.Port()] {
        return Exchange(port, Get("/search?q=a&s=0"), 60000);
    });
    // Polls for up to 500 × 10 ms, 5 s in all, until the server has logged the held request.
    for (int i = 0; i < 500 && m_sim.RequestLog().empty(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(m_sim.RequestLog().size(), 1u);
    m_sim.Stop();  // must not wait for the client's minute
    const auto reply = held.get();
    // Stop ends the held connection without a time-out and without sending anything.
    EXPECT_FALSE(reply.timedOut);
    EXPECT_TRUE(reply.bytes.empty());
    // After Stop nothing is listening, so a new connection fails.
    EXPECT_FALSE(Send(Get("/40.html")).connected);
}

TEST_F(SimMarketplaceTest, ListensOnLoopbackOnly) {
#ifdef _WIN32
    // `GTEST_SKIP` returns from the test body, so the lines below run only on other platforms.
    GTEST_SKIP() << "reads the listening sockets from Linux's /proc/net/tcp";
#endif
    // /proc/net/tcp lists listening sockets as "0100007F:PORT" for 127.0.0.1.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char port[8];
    // The port as four upper-case hex digits, the way the table writes it: 8080 becomes "1F90".
    std::snprintf(port, sizeof port, "%04X", m_sim.Port());
    bool found = false;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // State "0A" marks a listening socket. Any listener on this port bound to another address
        // fails the expectation.
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == port) {
            EXPECT_EQ(local, std::string("0100007F:") + port);
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

// Runs without the fixture, so it controls Start and Stop itself. A second Stop must do no harm.
TEST(SimMarketplaceLifeTest, RestartsAndStopsTwice) {
    sim::SimMarketplace sim;
    ASSERT_TRUE(sim.Start());
    EXPECT_EQ(sim.BaseUrl(), "http://127.0.0.1:" + std::to_string(sim.Port()));
    sim.Stop();
    sim.Stop();
    ASSERT_TRUE(sim.Start());
    // The port is read again after the restart, and the restarted simulator must answer.
    EXPECT_EQ(Exchange(sim.Port(), Get("/40.html")).status, 200);
}

}  // namespace
}  // namespace dp::tests
