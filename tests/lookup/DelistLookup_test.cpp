// One row's lookup against the simulated marketplace's services and item pages.
#include "lookup/DelistLookup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

#include "sim/PageMarkup.h"
#include "support/SimSession.h"
#include "table/LookupFailure.h"
#include "text/Cp936.h"
#include "text/DateTime.h"
#include "text/Text.h"

namespace dp::tests {
namespace {

using sim::Endpoint;
using sim::Fault;

// The paths the simulated marketplace serves for service A, service B and the item page; the tests
// count logged requests by these paths to see which sources a lookup reached and how often.
constexpr const char* kPathA = "/xjsj/search";
constexpr const char* kPathB = "/stock_oper/4c2f8e1a6b0d93f5e7a1c4b8d2f06e39";
constexpr const char* kPathItem = "/item.htm";

// The item page's stamp as the lookup writes it: unpadded month and day.
std::string StampText(int64_t unixSeconds) {
    // The year, month and day use %d, so July 29 prints as "2014-7-29", while the time fields are
    // padded to two digits; this is the form an item page's stamp takes in the cell.
    const DateTime t = MarketTimeFromUnixSeconds(unixSeconds);
    char text[64];
    std::snprintf(text, sizeof text, "%d-%d-%d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

// Each test gets a fresh SimSession, so the simulated marketplace, its faults, the request log and
// the table never carry over from another test.
class DelistLookupTest : public testing::Test {
  protected:
    SimSession s;
    sim::SimItem item;
    RowId row = 0;

    void SetUp() override {
        // at(0) throws when the search returns nothing, so an empty search stops the test here
        // instead of reading past the end.
        item = s.sim.SearchItems("abc", 1, 1, 0).at(0);
        row = AddItemRow(item, "");
    }
    // Only the address, item id and delisting cells are filled: service A is sent the address,
    // service B the id, and the item page is fetched from the address.
    RowId AddItemRow(const sim::SimItem& it, const std::string& delist) {
        const RowId id = s.table.AppendEmptyRows(1).at(0);
        s.table.SetCellById(id, kColAddress, it.address);
        s.table.SetCellById(id, kColItemId, it.id);
        s.table.SetCellById(id, kColDelist, delist);
        return id;
    }
    // Reads the cell by RowId rather than by position, so it still finds the fixture's row if rows
    // move.
    std::string Delist() const { return s.table.CellById(row, kColDelist); }
    size_t Count(const char* path) const { return s.Requests(path).size(); }
};

// When service A answers, its dashes become slashes and no fallback runs: one POST to A, with no
// request to B or to the item page.
TEST_F(DelistLookupTest, ServiceAAnswerBecomesSlashesWithoutTheBlanks) {
    DelistLookup(s.Lookups(), row);
    EXPECT_EQ(Delist(), Replace(sim::MarketTimeText(item.delistUnixSeconds), "-", "/"));
    const auto requests = s.Requests(kPathA);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The button value is the same encoded text as the last FormEncode case; the address is
    // form-encoded so that its own "&" or "=" cannot add a field.
    EXPECT_EQ(requests[0].body, "button=%E6%9F%A5%E8%AF%A2&url=" + FormEncode(item.address));
    EXPECT_EQ(Count(kPathB), 0u);
    EXPECT_EQ(Count(kPathItem), 0u);
}

// A failing service A is tried twice before service B is asked once; B's form carries only the
// item id.
TEST_F(DelistLookupTest, ServiceAFailsTwiceThenServiceBAnswers) {
    s.sim.SetFault(Endpoint::ServiceA, Fault::NoMarkers);
    DelistLookup(s.Lookups(), row);
    EXPECT_EQ(Delist(), Replace(sim::MarketTimeText(item.delistUnixSeconds), "-", "/"));
    EXPECT_EQ(Count(kPathA), 2u);
    const auto requests = s.Requests(kPathB);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "item_id=" + item.id);
    EXPECT_EQ(Count(kPathItem), 0u);
}

// Only after two failures at each service is the item page fetched, and its stamp lands in the
// unpadded dash form rather than the slash form.
TEST_F(DelistLookupTest, BothServicesFailAndTheItemPageHasAStamp) {
    s.sim.SetFault(Endpoint::ServiceA, Fault::NoMarkers);
    s.sim.SetFault(Endpoint::ServiceB, Fault::EmptyBody);
    DelistLookup(s.Lookups(), row);
    EXPECT_EQ(Delist(), StampText(item.delistUnixSeconds));
    EXPECT_EQ(Count(kPathA), 2u);
    EXPECT_EQ(Count(kPathB), 2u);
    EXPECT_EQ(Count(kPathItem), 1u);
}

TEST_F(DelistLookupTest, ItemPageOutcomesAfterThreeAttempts) {
    struct Case {
        Fault itemPage;
        std::string before;
        std::string after;
    };
    // A page without a stamp leaves whatever was in the cell, even an earlier time error; a
    // refused or empty page writes the connection error over an empty cell or a time error alike.
    const Case cases[] = {
        // A page without a stamp leaves the cell as it was.
        {Fault::NoStamp, "", ""},
        {Fault::NoStamp, TimeErrorText(), TimeErrorText()},
        {Fault::Refuse, "", ConnectionErrorText()},
        {Fault::EmptyBody, TimeErrorText(), ConnectionErrorText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.itemPage));
        // The log is cleared and the faults and the cell are set again for each case, so the
        // counts and the before text belong to that case alone, not to the previous case's result.
        s.sim.ClearRequestLog();
        s.sim.SetFault(Endpoint::ServiceA, Fault::NoMarkers);
        s.sim.SetFault(Endpoint::ServiceB, Fault::NoMarkers);
        s.sim.SetFault(Endpoint::ItemPage, c.itemPage);
        s.table.SetCellById(row, kColDelist, c.before);
        DelistLookup(s.Lookups(), row);
        EXPECT_EQ(Delist(), c.after);
        // Seven requests at most: two to A, two to B, three to the item page.
        EXPECT_EQ(Count(kPathA), 2u);
        EXPECT_EQ(Count(kPathB), 2u);
        EXPECT_EQ(Count(kPathItem), 3u);
    }
}

// This page's ends values are "1" and thirteen zeros; the expected result shows neither is taken
// as a time, since a time error would otherwise be written.
TEST_F(DelistLookupTest, AStampOfZerosCountsAsNoStamp) {
    s.sim.SetRoute("/zeros.htm", [](const sim::RequestRecord&) {
        return sim::SimResponse{
            200, {}, "<script src=\"x.js?ends=1&ends=0000000000000\"></script>"};
    });
    s.sim.SetFault(Endpoint::ServiceA, Fault::NoMarkers);
    s.sim.SetFault(Endpoint::ServiceB, Fault::NoMarkers);
    // Points the row at the test's own route, so the item page fetch, reached once both services
    // fail, gets the zero stamp.
    s.table.SetCellById(row, kColAddress, s.sim.BaseUrl() + "/zeros.htm");
    // An empty cell and an earlier time error both survive three fruitless page fetches.
    for (const std::string& before : {std::string(), TimeErrorText()}) {
        s.sim.ClearRequestLog();
        s.table.SetCellById(row, kColDelist, before);
        DelistLookup(s.Lookups(), row);
        // Three attempts, then the cell is left as it was.
        EXPECT_EQ(Delist(), before);
        EXPECT_EQ(Count("/zeros.htm"), 3u);
    }
}

// A time that reads as no date of the calendar the grid covers is an
// answer without a usable time: a failure, never a delisting time.
TEST_F(DelistLookupTest, TimesOutsideTheCalendarAreFailures) {
    // Half the cases give service A an impossible or out-of-range time, the other half give the
    // item page a stamp that falls outside the covered years.
    const struct {
        const char* serviceA;  // service A's text, or null for the item page's stamp
        const char* stamp;
    } cases[] = {
        {"2026-13-01 10:00:00", nullptr}, {"2026-12-01 23:59:60", nullptr},
        {"1900-1-1 10:00:00", nullptr},   {"9999-12-31 10:00:00", nullptr},
        {nullptr, "0000000000001"},  // 1970
        {nullptr, "0946655999000"},  // the last second of 1999 here
        {nullptr, "9999999999999"},  // 2286
    };
    // The item page fetch goes to the test's own route, which serves the case's stamp.
    s.table.SetCellById(row, kColAddress, s.sim.BaseUrl() + "/stamp.htm");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serviceA ? c.serviceA : c.stamp);
        // A null case value becomes empty: in a stamp case service A's span has no time after the
        // marker, and in a service A case the page's ends value is empty.
        const std::string serviceA = c.serviceA ? c.serviceA : "";
        const std::string stamp = c.stamp ? c.stamp : "";
        // Served under "/own" plus service A's path, which is where the lookup's request arrives
        // once serviceAHost is set to the base URL plus "/own".
        s.sim.SetRoute(std::string("/own") + kPathA, [serviceA](const sim::RequestRecord&) {
            return sim::SimResponse{
                200, {}, "<span id=\"jg\">下架时间" + serviceA + "</span></td>"};
        });
        // Service B is faulted so that, past service A, only the item page is left.
        s.sim.SetFault(Endpoint::ServiceB, Fault::NoMarkers);
        s.sim.SetRoute("/stamp.htm", [stamp](const sim::RequestRecord&) {
            return sim::SimResponse{200, {}, "<script src=\"x.js?ends=1&ends=" + stamp + "\">"};
        });
        s.table.SetCellById(row, kColDelist, "");
        // Service A at a path of the test's own, where its answer is the case's.
        Endpoints urls = s.urls;
        urls.serviceAHost = s.sim.BaseUrl() + "/own";
        // Both the returned result and the cell are checked: Failed, and the time error text,
        // whichever source gave the unusable time.
        EXPECT_EQ(DelistLookup({s.table, urls, s.cookie}, row), LookupResult::Failed);
        EXPECT_EQ(Delist(), TimeErrorText());
    }
}

// An item page past its cap is no page: the lookup fails rather than leave
// the cell as a page without a stamp would.
TEST_F(DelistLookupTest, AnOversizedItemPageIsAFailure) {
    // With both services failing, an oversized page returns Failed and writes the connection
    // error, where a page without a stamp would leave the cell alone.
    s.sim.SetFault(Endpoint::ServiceA, Fault::NoMarkers);
    s.sim.SetFault(Endpoint::ServiceB, Fault::NoMarkers);
    s.sim.SetFault(Endpoint::ItemPage, Fault::Oversized);
    EXPECT_EQ(DelistLookup(s.Lookups(), row), LookupResult::Failed);
    EXPECT_EQ(Delist(), ConnectionErrorText());
}

// Only searchHost is set, so the service hosts stay at their defaults; the lookup makes no request
// to A or B and goes straight to the item page on the simulated marketplace.
TEST_F(DelistLookupTest, ServicesWithoutAHostCountAsFailingWithoutARequest) {
    Endpoints urls;
    urls.searchHost = s.sim.BaseUrl();
    ItemTable table;
    LoginCookie cookie;
    const RowId id = table.AppendEmptyRows(1).at(0);
    table.SetCellById(id, kColAddress, item.address);
    table.SetCellById(id, kColItemId, item.id);
    DelistLookup({table, urls, cookie}, id);
    EXPECT_EQ(table.CellById(id, kColDelist), StampText(item.delistUnixSeconds));
    EXPECT_EQ(Count(kPathA), 0u);
    EXPECT_EQ(Count(kPathB), 0u);
    EXPECT_EQ(Count(kPathItem), 1u);
}

// After every row is deleted the RowId names no row; the lookup sends nothing and does not bring
// the row back.
TEST_F(DelistLookupTest, ARowThatWasClearedAwayIsNotLookedUp) {
    s.table.DeleteAllRows();
    DelistLookup(s.Lookups(), row);
    EXPECT_TRUE(s.sim.RequestLog().empty());
    EXPECT_EQ(s.table.RowCount(), 0);
}

// Unreserved ASCII passes through, a space becomes %20 rather than "+", other bytes become
// uppercase %XX, and the empty string stays empty.
TEST(FormEncode, Utf8PercentEncodingOfFormValues) {
    struct Case {
        std::string gbk;
        std::string encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a&b=c d+e%", "a%26b%3Dc%20d%2Be%25"},
        {"http://x/item.htm?id=12", "http%3A%2F%2Fx%2Fitem.htm%3Fid%3D12"},
        {"查询", "%E6%9F%A5%E8%AF%A2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormEncode(c.gbk), c.encoded) << c.encoded;
    // The whole address is encoded as one value, so an "&url=" inside it stays part of the url
    // field.
    EXPECT_EQ(ServiceABody("a&url=b"), "button=%E6%9F%A5%E8%AF%A2&url=a%26url%3Db");
    // The id goes into the form as given, without encoding.
    EXPECT_EQ(ServiceBBody("123"), "item_id=123");
}

}  // namespace
}  // namespace dp::tests

namespace dp::tests {
namespace {

// The services' and the item page's answers byte for byte: the markers, the
// trimming (service A: the byte 0x20 only; service B: none), the dashes, and
// the first stamp of the item page.
TEST(DelistLookupAnswers, MarkersTrimmingAndStampsAsTheServicesWriteThem) {
    // Each case gives the raw bodies for A, B and the page, the expected cell text, and the number
    // of requests expected at each of the three paths.
    struct Case {
        const char* name;
        std::string a, b, page;  // UTF-8 bodies
        std::string expected;    // UTF-8
        size_t requestsA, requestsB, requestsPage;
    };
    // The markers the lookup searches for; service B's cell marker has two spaces before style,
    // and the fourth case shows one space is not a match.
    const std::string spanA = "<span id=\"jg\">下架时间";
    const std::string tdB =
        "<td width=\"150px\"  style=\" width:150px; overflow:hidden\" class=\"text_align_center\">";
    // The cases show that A drops only 0x20 around the time, keeping a tab and U+3000; B keeps its
    // spaces; "ends=123" is passed over for the later full stamp; and "ENDS" matches regardless of
    // case.
    const Case cases[] = {
        {"A trimmed of blanks", "<tr><td>" + spanA + "  2014-07-29 08:00:00 </span></td>", "", "",
         "2014/07/29 08:00:00", 1, 0, 0},
        {"A keeps a tab and an ideographic space",
         spanA + "\t2014-07-29 08:00:00\u3000 </span></td>", "", "", "\t2014/07/29 08:00:00\u3000",
         1, 0, 0},
        {"A only blanks, B untrimmed", spanA + "   </span></td>",
         "<tr>" + tdB + " 2014-07-30 09:00:00 </td></tr>", "", " 2014/07/30 09:00:00 ", 2, 1, 0},
        {"B marker with one space before style does not count", "",
         "<td width=\"150px\" style=\" width:150px; overflow:hidden\" "
         "class=\"text_align_center\">2014-07-30</td>",
         "x&ends=123&y&ends=1406592000000&ends=1406678400000", "2014-7-29 08:00:00", 2, 2, 1},
        {"the stamp matched without regard to case", "", "", "&ENDS=1406678400000x",
         "2014-7-30 08:00:00", 2, 2, 1},
    };

    // Its own marketplace rather than a SimSession, so each route can return a case's body byte
    // for byte.
    sim::SimMarketplace market;
    ASSERT_TRUE(market.Start());
    // The route handlers run on the server's threads while the loop moves current from case to
    // case, so both sides take the mutex.
    std::mutex mutex;
    const Case* current = nullptr;
    // Builds a handler that returns one body field of the current case, chosen through a pointer
    // to member.
    auto answer = [&](std::string Case::*field) {
        return [&, field](const sim::RequestRecord&) {
            std::lock_guard lock(mutex);
            sim::SimResponse r;
            r.body = current->*field;
            return r;
        };
    };
    // The routes sit under "/a" and "/b" to match the service hosts set below, so the lookup's
    // requests reach them.
    market.SetRoute("/a/xjsj/search", answer(&Case::a));
    market.SetRoute("/b/stock_oper/4c2f8e1a6b0d93f5e7a1c4b8d2f06e39", answer(&Case::b));
    market.SetRoute("/page", answer(&Case::page));
    Endpoints urls;
    urls.serviceAHost = market.BaseUrl() + "/a";
    urls.serviceBHost = market.BaseUrl() + "/b";
    ItemTable table;
    LoginCookie cookie;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(mutex);
            current = &c;
        }
        market.ClearRequestLog();
        // A new row per case in the same table; every row points at "/page" and carries the id
        // "123".
        const RowId id = table.AppendEmptyRows(1).at(0);
        table.SetCellById(id, kColAddress, market.BaseUrl() + "/page");
        table.SetCellById(id, kColItemId, "123");
        DelistLookup({table, urls, cookie}, id);
        EXPECT_EQ(table.CellById(id, kColDelist), c.expected);
        size_t a = 0, b = 0, page = 0;
        for (const sim::RequestRecord& r : market.RequestLog()) {
            a += r.path == "/a/xjsj/search" ? 1 : 0;
            // Service B's path is counted by its prefix.
            b += r.path.rfind("/b/stock_oper/", 0) == 0 ? 1 : 0;
            page += r.path == "/page" ? 1 : 0;
        }
        EXPECT_EQ(a, c.requestsA);
        EXPECT_EQ(b, c.requestsB);
        EXPECT_EQ(page, c.requestsPage);
    }
    // The routes use the locals above.
    market.Stop();
}

}  // namespace
}  // namespace dp::tests
