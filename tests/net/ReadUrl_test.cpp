/*
 * Checks ReadUrl against local test servers. It covers the exact HTTP/1.0 request text it sends,
 * how cookie text becomes a header or is dropped, scheme-less "//" addresses, and that a body is
 * returned for any status. Failed, refused and over-cap fetches must give empty bytes, while
 * cut-off or stalled bodies give the bytes read. Time-outs are measured by shrinking the test
 * second and reading the phase length through the phase observer.
 */
#include "net/ReadUrl.h"

#include "net/NetTestSupport.h"
#include "net/WebRequest.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

namespace dp::tests {
namespace {

using namespace std::chrono_literals;
using sim::HttpAnswer;

class ReadUrlTest : public NetTest {};

TEST_F(ReadUrlTest, SendsAPlainHttp10GetWithoutCookiesOrCache) {
    TestServer server(TestServer::Answer(HttpAnswer("200 OK", "page")));
    EXPECT_EQ(ReadUrl(server.Url("/item.htm?id=7")), "page");
    ASSERT_EQ(server.Requests().size(), 1u);
    // The whole request is compared byte for byte, so header order, the blank line and the absence
    // of any other header are all checked.
    EXPECT_EQ(server.Requests()[0],
              "GET /item.htm?id=7 HTTP/1.0\r\n"
              "Host: 127.0.0.1:" +
                  std::to_string(server.Port()) +
                  "\r\n"
                  "Accept: */*\r\n"
                  "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"
                  "Pragma: no-cache\r\n\r\n");
}

TEST_F(ReadUrlTest, ACookieGoesAsOneHeaderLineAndABrokenOneNotAtAll) {
    TestServer server(TestServer::Answer(HttpAnswer("200 OK", "page")));
    ReadUrlOptions options;
    options.cookie = "a=1; b=2";
    EXPECT_EQ(ReadUrl(server.Url("/item.htm"), options), "page");
    // A cookie text containing CR LF is dropped as a whole rather than sent in part, so the second
    // request carries neither a Cookie line nor the smuggled line.
    options.cookie = "a=1\r\nX-Injected: 1";
    EXPECT_EQ(ReadUrl(server.Url("/item.htm"), options), "page");
    const std::vector<sim::RequestRecord> log = server.RequestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].raw.ends_with("Pragma: no-cache\r\nCookie: a=1; b=2\r\n\r\n"));
    EXPECT_EQ(log[1].raw.find("Cookie"), std::string::npos);
    EXPECT_EQ(log[1].raw.find("X-Injected"), std::string::npos);
}

TEST_F(ReadUrlTest, ProtocolRelativeAddressIsFetchedOverHttp) {
    TestServer server(TestServer::Answer(HttpAnswer("200 OK", "page")));
    // An address with no scheme but a leading "//" is fetched as plain http.
    EXPECT_EQ(ReadUrl("//127.0.0.1:" + std::to_string(server.Port()) + "/item.htm"), "page");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(server.Requests()[0].starts_with("GET /item.htm HTTP/1.0\r\n"));
}

TEST_F(ReadUrlTest, BodyIsReturnedWhateverTheStatus) {
    TestServer server(TestServer::Answer(HttpAnswer("404 Not Found", "missing")));
    EXPECT_EQ(ReadUrl(server.Url()), "missing");
}

TEST_F(ReadUrlTest, NothingReadGivesEmptyBytes) {
    RefusingPort refusing;
    // An empty address, a refused port and a non-http scheme all give empty bytes.
    EXPECT_EQ(ReadUrl(""), "");
    EXPECT_EQ(ReadUrl(refusing.Url()), "");
    EXPECT_EQ(ReadUrl("file:///etc/hostname"), "");
}

TEST_F(ReadUrlTest, ConnectionClosedMidBodyGivesTheBytesRead) {
    // The answer announces 100 bytes but sends 40 and closes; ReadUrl keeps those 40 rather than
    // discarding them.
    TestServer server(TestServer::Answer("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" +
                                         std::string(40, 'a')));
    EXPECT_EQ(ReadUrl(server.Url()), std::string(40, 'a'));
}

TEST_F(ReadUrlTest, ServerFallingSilentMidBodyGivesTheBytesRead) {
    net_testing::SetSecondLength(10ms);  // 150 ms a phase
    sim::RawScript script =
        TestServer::Answer("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(40, 'a'));
    // holdOpen leaves the connection open after the 40 bytes, so only a phase of silence ends the
    // read.
    script.holdOpen = true;
    TestServer server(script);
    EXPECT_EQ(ReadUrl(server.Url()), std::string(40, 'a'));
}

TEST_F(ReadUrlTest, BodyAboveTheCapIsAbandoned) {
    // One byte over the cap discards the whole body; it is not cut down to the cap.
    TestServer server(
        TestServer::Answer(HttpAnswer("200 OK", std::string(kMaxResponseBytes + 1, 'x'))));
    EXPECT_EQ(ReadUrl(server.Url()), "");
}

TEST_F(ReadUrlTest, WaitsFifteenSecondsAPhase) {
    net_testing::SetSecondLength(10ms);
    net_testing::SetPhaseObserver(RecordPhase);
    TestServer silent(TestServer::Silent());
    EXPECT_EQ(ReadUrl(silent.Url()), "");
    // With each second lasting 10 ms, the fifteen-second phase is reported as 150 ms.
    EXPECT_EQ(g_lastPhaseMs.load(), 150);
}

}  // namespace
}  // namespace dp::tests
