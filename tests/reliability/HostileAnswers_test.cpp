// Answers no marketplace should give: huge, endless, malformed or built to
// make the matcher run away. Each must end in bounded time and memory with
// an empty result, no match, or the page's own rows; the time and peak
// memory of each are printed as FIGURE lines.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "collect/CollectJob.h"
#include "collect/ItemPatterns.h"
#include "collect/SearchPageCollector.h"
#include "lookup/DelistLookup.h"
#include "lookup/StampPattern.h"
#include "net/NetTestSupport.h"
#include "net/ReadUrl.h"
#include "net/WebRequest.h"
#include "press/WorkOutcome.h"
#include "regex/RegexObject.h"
#include "reliability/CompactPage.h"
#include "reliability/ProcessFigures.h"
#include "sim/PageMarkup.h"
#include "support/HostSession.h"
#include "support/NetTesting.h"
#include "support/SimSession.h"
#include "support/TestServer.h"
#include "table/LookupFailure.h"
#include "text/Clock.h"
#include "text/Cp936.h"
#include "text/Number.h"
#include "text/Text.h"

namespace dp::tests {
namespace {

// Generous bounds: far above what any build needs, far below "hangs".
constexpr double kSafetySeconds = 30.0;
constexpr long kMiB = 1024;  // in KiB

// Sanitizer builds keep freed blocks in quarantine or shadow every byte, so
// their peaks run higher.
constexpr long MemoryBoundKiB(long plainMiB) {
    return kMemoryScale * plainMiB * kMiB;
}

int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(ClockNow().time_since_epoch()).count();
}

std::vector<sim::SimItem> Items(int count, const std::string& base = "http://127.0.0.1:9") {
    return sim::MakeItems("连衣裙", 1, 1, 0, count, base, NowSeconds());
}

// The head of a GBK page of contentLength bytes.
std::string Head(size_t contentLength) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=GBK\r\nContent-Length: " +
           std::to_string(contentLength) + "\r\nConnection: close\r\n\r\n";
}

// A server that answers every request with the same page.
sim::ConnectionHandler Serve(const std::string& page) {
    return [&page](sim::SimConnection& c) {
        if (c.Send(Head(page.size())))
            c.Send(page);
    };
}

// Rows [first, first + items) hold the items, cell by cell.
void ExpectRows(const ItemTable& table, int first, const std::vector<sim::SimItem>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << first + static_cast<int>(i));
        const ItemRow row = table.Row(first + static_cast<int>(i));
        EXPECT_EQ(row[kColTitle], items[i].title);
        EXPECT_EQ(row[kColPrice], items[i].price);
        EXPECT_EQ(row[kColCount], items[i].count);
        EXPECT_EQ(row[kColSeller], items[i].seller);
        EXPECT_EQ(row[kColAddress], items[i].address);
        EXPECT_EQ(row[kColItemId], items[i].id);
    }
}

// Only the search host: the lookups that follow the page (they start when
// its job ends) ask no service and fail at once on the items' own address.
Endpoints SearchOnlyAt(const std::string& base) {
    Endpoints urls;
    urls.searchHost = base;
    return urls;
}

// One press of one page of the whole marketplace by popularity against a
// search host, waited for.
void PressOnePage(HostSession& s) {
    s.window->SetKeyword("连衣裙");
    s.window->SetChoices(1, 1, 1);
    s.Press();
    ASSERT_TRUE(s.WaitForCompletion());
}

TEST(HostileAnswers, TenMegabyteSearchPageArrivesWholeAndItsItemsAreFound) {
    const auto items = Items(44);
    // The page as the marketplace sends it: GBK.
    const std::string page = Utf8ToGbkText(sim::RenderSearchPage(items, false, 10u << 20, 7));
    ASSERT_GE(page.size(), 10'000'000u);
    TestServer server(Serve(page));

    Figures f;
    const std::string body = WebRequest(server.BaseUrl() + "/search");
    RegexObject matcher;
    ASSERT_TRUE(matcher.Search(ItemPattern(1), GbkToUtf8(TextFromBytes(body))));
    f.Print("ten-megabyte page: request and match");
    EXPECT_EQ(body, page);
    ASSERT_EQ(matcher.MatchCount(), 44);
    EXPECT_EQ(matcher.SubMatchText(44, 6), items.back().id);
    EXPECT_LT(f.Seconds(), kSafetySeconds);
    EXPECT_LT(f.PeakGrowthKiB(), MemoryBoundKiB(256));

    // A search page's cap is 8 MiB: the page job abandons this one as it
    // passes the cap and says so; one just under the cap arrives whole.
    HostSession s(SearchOnlyAt(server.BaseUrl()));
    Figures job;
    PressOnePage(s);
    job.Print("ten-megabyte page: page job, abandoned at the cap");
    EXPECT_EQ(s.runner->LastOutcomes().Pages(PageOutcome::Oversized), 1);
    EXPECT_EQ(s.table.Row(0)[kColItemId], "");
    EXPECT_LT(job.Seconds(), kSafetySeconds);

    const std::string underCap =
        Utf8ToGbkText(sim::RenderSearchPage(items, false, kSearchPageCap - 4096, 7));
    ASSERT_LE(underCap.size(), kSearchPageCap);
    TestServer underCapServer(Serve(underCap));
    HostSession t(SearchOnlyAt(underCapServer.BaseUrl()));
    Figures whole;
    PressOnePage(t);
    whole.Print("page just under the 8 MiB cap: page job");
    ExpectRows(t.table, 0, items);
    EXPECT_LT(whole.Seconds(), kSafetySeconds);
}

TEST(HostileAnswers, PageOfAHundredThousandItemsIsMatchedAndOnlyThePagesRunIsWritten) {
    const auto items = Items(100'000);
    const std::string page = CompactPage(items);
    ASSERT_LT(page.size(), kMaxResponseBytes);
    std::printf("FIGURE hundred-thousand-item page: %zu bytes\n", page.size());

    Figures f;
    RegexObject matcher;
    // The collector matches the page as it decodes it.
    ASSERT_TRUE(matcher.Search(ItemPattern(1), GbkToUtf8(page)));
    f.Print("hundred-thousand-item page: match");
    ASSERT_EQ(matcher.MatchCount(), 100'000);
    EXPECT_EQ(matcher.SubMatchText(100'000, 6), items.back().id);
    EXPECT_EQ(matcher.SubMatchText(100'000, 4), items.back().title);
    EXPECT_LT(f.Seconds(), 2 * kSafetySeconds);
    EXPECT_LT(f.PeakGrowthKiB(), MemoryBoundKiB(512));

    // The page job keeps the page's own run of 48 rows and drops the rest;
    // the page it reads is as many items as its 8 MiB cap holds.
    const std::string capped = CompactPage(std::vector<sim::SimItem>(
        items.begin(),
        items.begin() + static_cast<long>(items.size() * kSearchPageCap / page.size())));
    ASSERT_LE(capped.size(), kSearchPageCap);
    TestServer server(Serve(capped));
    HostSession s(SearchOnlyAt(server.BaseUrl()));
    Figures job;
    PressOnePage(s);
    job.Print("hundred-thousand-item page: page job");
    ASSERT_EQ(s.table.RowCount(), PageRunLength(1, 1, 1));
    ExpectRows(s.table, 0,
               std::vector<sim::SimItem>(items.begin(), items.begin() + PageRunLength(1, 1, 1)));
    EXPECT_EQ(s.window->MessageCount(CompletionText()), 1);
    EXPECT_LT(job.Seconds(), 2 * kSafetySeconds);
}

TEST(HostileAnswers, InvalidGbkBytesInAPageBecomeQuestionMarks) {
    auto items = Items(44);
    // Bytes no GBK character starts with, a lead byte followed by a byte GBK
    // does not allow after it, and lead bytes before the closing quote.
    const std::vector<std::string> hostile = {"\xff", "A\xff\xfe", "\x81\x7f", "C\x81", "\xa1"};
    for (size_t i = 0; i < items.size(); ++i) {
        items[i] = InGbk(items[i]);
        items[i].title += hostile[i % hostile.size()];
        items[i].seller = hostile[(i + 1) % hostile.size()] + items[i].seller;
    }
    const std::string page = CompactGbkPage(items);
    TestServer server(Serve(page));
    HostSession s(SearchOnlyAt(server.BaseUrl()));
    Figures f;
    PressOnePage(s);
    f.Print("invalid GBK page: page job");

    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const ItemRow row = s.table.Row(static_cast<int>(i));
        // What the conversions give: every invalid byte or pair as "?".
        const std::string title = GbkToUtf8(items[i].title);
        const std::string seller = GbkToUtf8(items[i].seller);
        EXPECT_NE(Utf8ToGbkText(title), items[i].title);
        EXPECT_NE(title.find('?'), std::string::npos);
        EXPECT_EQ(row[kColTitle], title);
        EXPECT_EQ(row[kColSeller], seller);
        EXPECT_EQ(row[kColItemId], items[i].id);
    }
}

// Ten lookups at once, each answered with 64 MiB by both services and by the
// item page: every answer is abandoned as it passes its cap (256 KiB for a
// service, 4 MiB for an item page), so the peak stays far below ten answers'
// worth; each row ends in the failure text.
TEST(HostileAnswers, TenHostileLookupAnswersAtOnceStayWithinTheirCaps) {
    StartedMarketplace market;
    for (const sim::Endpoint endpoint :
         {sim::Endpoint::ServiceA, sim::Endpoint::ServiceB, sim::Endpoint::ItemPage})
        market.sim.SetFault(endpoint, sim::Fault::Oversized);
    HostSession s(AllAt(market.sim.BaseUrl()));
    Figures f;
    PressOnePage(s);
    f.Print("ten lookups at once, every service answer and item page 64 MiB");
    ASSERT_EQ(s.table.RowCount(), 48);
    for (const ItemRow& row : s.table.Snapshot())
        EXPECT_TRUE(IsLookupFailure(row[kColDelist])) << row[kColDelist];
    EXPECT_LT(f.Seconds(), 2 * kSafetySeconds);
    EXPECT_LT(f.PeakGrowthKiB(), MemoryBoundKiB(250));
}

// A zero byte is a blank in page text: one in a title loses nothing of the page.
TEST(HostileAnswers, ANulByteInATitleIsABlankAndThePageKeepsItsItems) {
    auto items = Items(48);
    items[3].title = "A" + std::string(1, '\0') + "B" + items[3].title;
    items[40].seller += std::string(1, '\0');
    const std::string page = CompactPage(items);
    TestServer server(Serve(page));
    HostSession s(SearchOnlyAt(server.BaseUrl()));
    PressOnePage(s);
    ASSERT_EQ(s.table.RowCount(), 48);
    EXPECT_EQ(s.runner->LastOutcomes().Pages(PageOutcome::Normal), 1);
    items[3].title = PageText(items[3].title);
    items[40].seller = PageText(items[40].seller);
    EXPECT_EQ(items[3].title.substr(0, 3), "A B");
    ExpectRows(s.table, 0, items);
}

// Subjects that make a backtracking matcher try every way to split them.
struct BombCase {
    const char* name;
    int sort;  // 1 payments, 2 receipts, 0 the stamp pattern of the item page
    std::string subject;
};

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::vector<BombCase> BombCases() {
    // Every part of an item but the final data-item, many times over, on one
    // line and on many: each lazy gap can end at any later copy.
    const std::string head =
        "<div class=\"col end dealing\" >1人付款<i>￥</i>1 </div><a href=\"//h/item.htm?id=1\" "
        "target=\"_blank\" title=\"t\" trace=\"auction\" x_id=1\">s</a>";
    const std::string receiptsHead =
        "<div class=\"col end dealing\" >1人收货<i>￥</i>1 </div><a href=\"//h/item.htm?id=1\" "
        "target=\"_blank\" title=\"t\" trace=\"auction\" x_id=1\">s</a>";
    return {
        {"payments, one line", 1, Repeat(head, 3000)},
        {"payments, many lines", 1, Repeat(head + "\n", 3000)},
        {"receipts, one line", 2, Repeat(receiptsHead, 3000)},
        {"payments, title quotes", 1,
         std::string(
             "<div class=\"col end dealing\" >1人付款<i>￥</i>1 </div><a href=\"item.htm?id=1") +
             Repeat(" target=\"_blank\" title=\"\" trace=\"auction\"", 20000)},
        {"stamp, a megabyte without 13 digits", 0, Repeat("&ends=123456789012x", 60000)},
    };
}

TEST(HostileAnswers, RegexBombSubjectsEndAsNoMatch) {
    for (const BombCase& c : BombCases()) {
        SCOPED_TRACE(c.name);
        const std::string& pattern = c.sort == 0 ? std::string(kStampPattern) : ItemPattern(c.sort);
        Figures f;
        RegexObject regex;
        ASSERT_TRUE(regex.Search(pattern, c.subject));
        f.Print(std::string("regex bomb (") + c.name + ", " + std::to_string(c.subject.size()) +
                " bytes)");
        EXPECT_EQ(regex.MatchCount(), 0);
        EXPECT_LT(f.Seconds(), 10.0);
    }
}

// The body streams out of a small buffer, so the server's own memory does
// not count; the client abandons it at its cap. The peak (the body doubling
// up to the cap) does not depend on the size of the answer: 40 MiB and
// 400 MiB peak alike, far below the larger body.
TEST(HostileAnswers, FortyMebibyteBodyGivesEmptyResultInBoundedMemory) {
    struct Body {
        const char* name;
        size_t bytes;
        bool withLength;
    };
    const Body bodies[] = {
        {"40 MiB with length", 40u << 20, true},
        {"40 MiB until close", 40u << 20, false},
        {"400 MiB until close", 400u << 20, false},
    };
    const std::string block(64 * 1024, 'x');
    for (const Body& b : bodies) {
        SCOPED_TRACE(b.name);
        TestServer server([&](sim::SimConnection& c) {
            std::string head =
                b.withLength ? Head(b.bytes) : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
            if (!c.Send(head))
                return;
            for (size_t sent = 0; sent < b.bytes; sent += block.size()) {
                if (!c.Send(block))
                    return;
            }
        });
        Figures f;
        const std::string body = WebRequest(server.BaseUrl() + "/big");
        f.Print(std::string("large body, WebRequest, ") + b.name);
        EXPECT_EQ(body, "");
        EXPECT_LT(f.Seconds(), kSafetySeconds);
        EXPECT_LT(f.PeakGrowthKiB(), MemoryBoundKiB(160));

        Figures g;
        const std::string read = ReadUrl(server.BaseUrl() + "/big");
        g.Print(std::string("large body, ReadUrl, ") + b.name + ", " + std::to_string(read.size()) +
                " bytes read");
        EXPECT_LE(read.size(), kMaxResponseBytes);
        EXPECT_LT(g.Seconds(), kSafetySeconds);
        EXPECT_LT(g.PeakGrowthKiB(), MemoryBoundKiB(160));
    }
}

// Time-outs counted in seconds of 50 ms for this test.
class ShortSeconds : public testing::Test {
  protected:
    static constexpr int kSecondMs = 50;
    void SetUp() override { net_testing::SetSecondLength(std::chrono::milliseconds(kSecondMs)); }
    void TearDown() override { net_testing::SetSecondLength(std::chrono::milliseconds(1000)); }
};

TEST_F(ShortSeconds, EndlessTrickleEndsAtFourTimesTheTimeOut) {
    // 64 bytes every 20 ms, forever: never a pause long enough for the
    // per-phase bound and above the low-speed floor, and without a length to
    // foresee its end from, so only the bound of the whole call ends it.
    TestServer server([](sim::SimConnection& c) {
        if (!c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"))
            return;
        while (c.Send(std::string(64, 'x')) && c.Pause(std::chrono::milliseconds(20))) {
        }
    });
    constexpr int kTimeoutSeconds = 10;  // t = 500 ms here, 4 t = 2 s
    const double fourT = 4.0 * kTimeoutSeconds * kSecondMs / 1000.0;
    WebRequestOptions options;
    options.timeoutSeconds = kTimeoutSeconds;
    Figures f;
    const std::string body = WebRequest(server.BaseUrl() + "/trickle", options);
    f.Print("endless trickle, WebRequest (4 t = " + std::to_string(fourT) + " s)");
    EXPECT_EQ(body, "");
    EXPECT_GE(f.Seconds(), 0.9 * fourT);
    EXPECT_LT(f.Seconds(), fourT + 10.0);

    // The URL reader's fixed 15 s, in seconds of 50 ms: 4 t = 3 s.
    Figures g;
    const std::string read = ReadUrl(server.BaseUrl() + "/trickle");
    g.Print("endless trickle, ReadUrl (4 t = 3 s)");
    EXPECT_LT(g.Seconds(), 3.0 + 10.0);
    EXPECT_LE(read.size(), 64u * 1000);
}

TEST_F(ShortSeconds, TrickleBelowTheFloorEndsAsATimeOutAfterOnePhase) {
    // A byte every 20 ms: far below 1 KiB a second.
    TestServer server([](sim::SimConnection& c) {
        if (!c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n"))
            return;
        while (c.Send("x") && c.Pause(std::chrono::milliseconds(20))) {
        }
    });
    WebRequestOptions options;
    options.timeoutSeconds = 10;  // t = 500 ms here
    RequestFailure failure = RequestFailure::None;
    options.failure = &failure;
    Figures f;
    const std::string body = WebRequest(server.BaseUrl() + "/trickle", options);
    f.Print("trickle below the floor, WebRequest (t = 0.5 s)");
    EXPECT_EQ(body, "");
    EXPECT_EQ(failure, RequestFailure::TimedOut);
    EXPECT_LT(f.Seconds(), 2.0 + 10.0);
}

TEST(HostileAnswers, RefusedPortFailsWellInsideOnePhase) {
    RefusingPort refusing;
    Figures f;
    EXPECT_EQ(WebRequest(refusing.Url()), "");
    f.Print("refused port, WebRequest");
    EXPECT_LT(f.Seconds(), 15.0);  // one phase of the default time-out
}

TEST(HostileAnswers, SetCookieStormIsBounded) {
    struct Storm {
        const char* name;
        int lines;
        size_t valueBytes;
        bool overCap;
    };
    // 100,000 lines (2.9 MB) and one 2 MB line are refused (libcurl takes at
    // most 300 KiB of response headers, below the client's own cap of 1 MiB);
    // 8,000 lines (0.2 MB) are taken and all merged.
    const Storm storms[] = {
        {"100,000 lines", 100'000, 1, true},
        {"one 2 MB line", 1, 2u << 20, true},
        {"8,000 lines", 8'000, 1, false},
    };
    for (const Storm& storm : storms) {
        SCOPED_TRACE(storm.name);
        std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n";
        for (int i = 0; i < storm.lines; ++i) {
            head += "Set-Cookie: c" + std::to_string(i) + "=" + std::string(storm.valueBytes, 'v') +
                    "; Path=/\r\n";
        }
        head += "\r\nok";
        TestServer server([&](sim::SimConnection& c) { c.Send(head); });
        std::string cookies = "old=1";
        std::string setCookies;
        WebRequestOptions options;
        options.cookies = &cookies;
        options.setCookies = &setCookies;
        Figures f;
        const std::string body = WebRequest(server.BaseUrl() + "/cookies", options);
        f.Print(std::string("Set-Cookie storm, ") + storm.name);
        EXPECT_LT(f.Seconds(), kSafetySeconds);
        EXPECT_LT(f.PeakGrowthKiB(), MemoryBoundKiB(128));
        if (storm.overCap) {
            EXPECT_EQ(body, "");
            EXPECT_EQ(setCookies, "");
            EXPECT_EQ(cookies, "old=1");
        } else {
            EXPECT_EQ(body, "ok");
            EXPECT_EQ(Split(setCookies, ";").size(), static_cast<size_t>(storm.lines));
            EXPECT_EQ(cookies.rfind("c0=v; ", 0), 0u);
            EXPECT_NE(cookies.find("; old=1"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace dp::tests
