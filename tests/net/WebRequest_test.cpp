/*
 * Checks WebRequest, and ReadUrl wherever the two share behaviour, against scripted and
 * handler-based test servers and a refusing port. It covers the request text and default headers,
 * how method and body choose the request, how the header text is completed and written back, and
 * cookie and Set-Cookie merging. It also covers status and final address, scheme filtering, UTF-8
 * conversion, proxies, request handles that keep connections and settings, the response cap,
 * time-out phases, failure kinds, cancellation and concurrent use. Results come back through
 * pointers in the options. NetTest's TearDown restores the second length and phase observer that
 * several tests change.
 */
#include "net/WebRequest.h"

#include "net/NetTestSupport.h"
#include "net/ReadUrl.h"
#include "support/TestServer.h"
#include "text/Cp936.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace dp::tests {
namespace {

using namespace std::chrono_literals;
using sim::HttpAnswer;

// The four default lines joined by CR LF with no trailing CR LF. They are both what follows the
// Host line on the wire and what an empty header text is rewritten to.
const std::string kDefaultHeaders =
    "Accept: */*\r\n"
    "Accept-Language: zh-cn\r\n"
    "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n"
    "Content-Type: application/x-www-form-urlencoded";

class WebRequestTest : public NetTest {};

// Every output text of a request wired into its options; the outputs that a
// request replaces start out "stale".
struct Outputs {
    std::string cookies;
    std::string setCookies = "stale";
    std::string responseHeaders = "stale";
    std::string headers;
    WebRequestOptions options;

    // Points every output of options at this object's own members; copying is deleted because a
    // copy's options would still point into the original.
    Outputs() {
        options.cookies = &cookies;
        options.setCookies = &setCookies;
        options.responseHeaders = &responseHeaders;
        options.headers = &headers;
    }
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;
};

TEST_F(WebRequestTest, BareGetSendsTheFourDefaultHeadersInOrderAndNothingElse) {
    TestServer server(TestServer::Answer(HttpAnswer("200 OK", "hello")));
    std::string headers;
    WebRequestOptions options;
    options.headers = &headers;

    EXPECT_EQ(WebRequest(server.Url("/search?q=1"), options), "hello");

    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0],
              "GET /search?q=1 HTTP/1.1\r\n"
              "Host: 127.0.0.1:" +
                  std::to_string(server.Port()) + "\r\n" + kDefaultHeaders + "\r\n\r\n");
    // An empty header text given by pointer comes back filled with the defaults that were sent.
    EXPECT_EQ(headers, kDefaultHeaders);
}

TEST_F(WebRequestTest, MethodAndBodyChooseTheRequest) {
    struct Case {
        int method;
        std::string body;
        std::string requestLine;
        std::string contentLength;  // "" when none is sent
    };
    // From these cases: method 1 gives POST, 0 and 2 give GET. A POST always sends Content-Length,
    // even 0; a GET sends one only when it has a body. 2 << 20 is 2097152 bytes.
    const Case cases[] = {
        {1, "a=1", "POST / HTTP/1.1", "Content-Length: 3"},
        {1, "", "POST / HTTP/1.1", "Content-Length: 0"},
        {2, "", "GET / HTTP/1.1", ""},
        {0, "", "GET / HTTP/1.1", ""},
        // a GET carries its body too
        {2, "a=1", "GET / HTTP/1.1", "Content-Length: 3"},
        // large enough for curl to ask for "100 Continue" unless told not to
        {1, std::string(2 << 20, 'a'), "POST / HTTP/1.1", "Content-Length: 2097152"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        SCOPED_TRACE(c.body.size());
        TestServer server(TestServer::Answer(HttpAnswer("200 OK", "ok")));
        WebRequestOptions options;
        options.method = c.method;
        options.body = c.body;
        EXPECT_EQ(WebRequest(server.Url(), options), "ok");
        ASSERT_EQ(server.Requests().size(), 1u);
        const std::string request = server.Requests()[0];
        const std::string head = Head(request);
        EXPECT_TRUE(head.starts_with(c.requestLine + "\r\n")) << head;
        EXPECT_NE(head.find("\r\nContent-Type: application/x-www-form-urlencoded"),
                  std::string::npos);
        if (c.contentLength.empty()) {
            EXPECT_EQ(head.find("Content-Length"), std::string::npos) << head;
        } else {
            EXPECT_NE(head.find("\r\n" + c.contentLength), std::string::npos) << head;
        }
        // Neither an Expect header nor an Accept-Encoding header is sent, even for the 2 MiB body.
        EXPECT_EQ(head.find("Expect"), std::string::npos) << head;
        EXPECT_EQ(head.find("Accept-Encoding"), std::string::npos) << head;
        // Everything after the head is the blank line followed by the body, unchanged.
        EXPECT_EQ(request.substr(head.size()), "\r\n\r\n" + c.body) << head;
    }
}

TEST_F(WebRequestTest, HeaderTextGetsTheMissingDefaultsAndIsSentLineByLine) {
    struct Case {
        std::string given;
        std::string applied;
        std::string sentAfterHost;  // the header lines on the wire after "Host"
    };
    const std::string ua = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
    const std::string rest =
        "Accept-Language: zh-cn\r\n" + ua + "\r\nContent-Type: application/x-www-form-urlencoded";
    // applied is the header text as written back through the pointer; sentAfterHost is what
    // reaches the wire. In the third case the empty line is dropped and blanks around names and
    // values are trimmed, so "X-One:1" goes out as "X-One: 1". In the last case, the given
    // User-Agent stays first and the missing defaults follow in their usual order.
    const Case cases[] = {
        {"Accept: text/html", "Accept: text/html\r\n" + rest, "Accept: text/html\r\n" + rest},
        // the test is case-sensitive; on the wire the later line replaces the earlier one
        {"accept: text/html", "accept: text/html\r\nAccept: */*\r\n" + rest,
         "Accept: */*\r\n" + rest},
        {"X-One:1\r\n\r\n  X-Two :  2 ", "X-One:1\r\n\r\n  X-Two :  2 \r\n" + kDefaultHeaders,
         "X-One: 1\r\nX-Two: 2\r\n" + kDefaultHeaders},
        // only the first ":" separates the name
        {"Referer: http://127.0.0.1/a", "Referer: http://127.0.0.1/a\r\n" + kDefaultHeaders,
         "Referer: http://127.0.0.1/a\r\n" + kDefaultHeaders},
        // a line without ":" is refused, the others go on
        {"no colon\r\nX-A: 1", "no colon\r\nX-A: 1\r\n" + kDefaultHeaders,
         "X-A: 1\r\n" + kDefaultHeaders},
        // a line that would smuggle a second header is refused
        {"X-A: 1\nInjected: yes", "X-A: 1\nInjected: yes\r\n" + kDefaultHeaders, kDefaultHeaders},
        {"User-Agent: Mine",
         "User-Agent: Mine\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
         "Content-Type: application/x-www-form-urlencoded",
         "User-Agent: Mine\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
         "Content-Type: application/x-www-form-urlencoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        TestServer server(TestServer::Answer(HttpAnswer("200 OK", "ok")));
        std::string headers = c.given;
        WebRequestOptions options;
        options.headers = &headers;
        EXPECT_EQ(WebRequest(server.Url(), options), "ok");
        EXPECT_EQ(headers, c.applied);
        ASSERT_EQ(server.Requests().size(), 1u);
        const std::string head = Head(server.Requests()[0]);
        // Skips past the Host line by finding "Host:", then the CR LF that ends it, and moving 2
        // bytes on.
        EXPECT_EQ(head.substr(head.find("\r\n", head.find("Host:")) + 2), c.sentAfterHost);
    }
}

TEST_F(WebRequestTest, CookieHeaderGoesBeforeTheOtherLines) {
    TestServer server(TestServer::Answer(HttpAnswer("200 OK", "ok")));
    std::string cookies = "c=3";
    std::string headers = "X-A: 1";
    WebRequestOptions options;
    options.cookies = &cookies;
    options.headers = &headers;
    WebRequest(server.Url(), options);
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string head = Head(server.Requests()[0]);
    // The Cookie line sits directly after Host, ahead of both the caller's lines and the defaults.
    EXPECT_EQ(head.substr(head.find("\r\n", head.find("Host:")) + 2),
              "Cookie: c=3\r\nX-A: 1\r\n" + kDefaultHeaders);
}

TEST_F(WebRequestTest, GathersSetCookiesAndMergesThemIntoTheCookieText) {
    TestServer server(TestServer::Answer(
        HttpAnswer("200 OK", "ok", {"Set-Cookie: a=1; path=/", "set-cookie: b=2", "X-Other: 1"})));
    Outputs out;
    out.cookies = "c=3";

    EXPECT_EQ(WebRequest(server.Url(), out.options), "ok");

    // Set-Cookie headers in either letter case are gathered as bare name=value pairs joined by
    // ";", with attributes such as path dropped. They are then merged into the cookie text, giving
    // "a=1; b=2; c=3" here.
    EXPECT_EQ(out.setCookies, "a=1;b=2");
    EXPECT_EQ(out.cookies, "a=1; b=2; c=3");
    EXPECT_EQ(out.responseHeaders,
              "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\nX-Other: 1\r\n"
              "Content-Length: 2\r\nConnection: close\r\n\r\n");
}

TEST_F(WebRequestTest, ErrorStatusBodyIsTheResult) {
    // The handler chooses the answer by path, so one server gives a 404 for "/gone" and a 500 for
    // anything else.
    TestServer server([](const sim::RequestRecord& request) {
        return request.path == "/gone" ? sim::SimResponse{404, {}, "<html>no such page</html>"}
                                       : sim::SimResponse{500, {}, "server error page"};
    });
    std::string responseHeaders;
    WebRequestOptions options;
    options.responseHeaders = &responseHeaders;
    EXPECT_EQ(WebRequest(server.Url("/gone"), options), "<html>no such page</html>");
    EXPECT_TRUE(responseHeaders.starts_with("HTTP/1.1 404 Not Found\r\n")) << responseHeaders;
    EXPECT_EQ(WebRequest(server.Url("/broken")), "server error page");
}

// The status and the address of the last answer, for WebRequest and
// ReadUrl alike; the body stays what it always was.
TEST_F(WebRequestTest, StatusAndFinalAddressOfTheLastAnswerAreReported) {
    TestServer server([](const sim::RequestRecord& request) {
        if (request.path == "/from")
            return sim::SimResponse{302, {{"Location", "/login?back=1"}}, "moved"};
        if (request.path == "/busy")
            return sim::SimResponse{429, {{"Retry-After", "60"}}, "slow down"};
        return sim::SimResponse{200, {}, "arrived"};
    });
    RefusingPort refusing;
    // A followed redirect reports the target's 200 and the address resolved from the Location
    // path. With noRedirect the 302 and the original address are reported. The 429 is returned as
    // is. A refused connection reports status 0 and the requested address.
    const struct {
        std::string url;
        bool noRedirect;
        std::string body;
        int status;
        std::string finalUrl;
    } cases[] = {
        {server.Url("/from"), false, "arrived", 200, server.Url("/login?back=1")},
        {server.Url("/from"), true, "moved", 302, server.Url("/from")},
        {server.Url("/busy"), false, "slow down", 429, server.Url("/busy")},
        {refusing.Url(), false, "", 0, refusing.Url()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        int status = -1;
        std::string finalUrl = "stale";
        WebRequestOptions options;
        options.noRedirect = c.noRedirect;
        options.responseStatus = &status;
        options.finalUrl = &finalUrl;
        EXPECT_EQ(WebRequest(c.url, options), c.body);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(finalUrl, c.finalUrl);
        // ReadUrl is checked only on the cases that follow redirects.
        if (c.noRedirect)
            continue;
        status = -1;
        finalUrl = "stale";
        ReadUrlOptions readOptions;
        readOptions.responseStatus = &status;
        readOptions.finalUrl = &finalUrl;
        EXPECT_EQ(ReadUrl(c.url, readOptions), c.body);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(finalUrl, c.finalUrl);
    }
    // A cancelled call has no status and no address.
    CancelToken cancelled;
    cancelled.Cancel();
    int status = -1;
    std::string finalUrl = "stale";
    WebRequestOptions options;
    options.cancel = &cancelled;
    options.responseStatus = &status;
    options.finalUrl = &finalUrl;
    EXPECT_EQ(WebRequest(server.Url("/busy"), options), "");
    // A call cancelled before it starts empties the address too, unlike the refused case, which
    // keeps the requested one.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(finalUrl, "");
}

TEST_F(WebRequestTest, FailureGivesEmptyOutputsButStillMergesTheCookies) {
    RefusingPort refusing;
    Outputs out;
    // After the failed request, the merged cookie text trims blanks, keeps the first of the
    // duplicate "a" cookies and drops the one valued "deleted", leaving "a=1". The other outputs
    // are still cleared from "stale", and the header text still gets its defaults.
    out.cookies = "a = 1; a=2; gone=deleted";

    EXPECT_EQ(WebRequest(refusing.Url(), out.options), "");
    EXPECT_EQ(out.cookies, "a=1");
    EXPECT_EQ(out.setCookies, "");
    EXPECT_EQ(out.responseHeaders, "");
    EXPECT_EQ(out.headers, kDefaultHeaders);
}

TEST_F(WebRequestTest, OnlyHttpAddressesAreRequested) {
    TestServer server(TestServer::Answer(HttpAnswer("200 OK", "ok")));
    const std::string hostAndPath = "127.0.0.1:" + std::to_string(server.Port()) + "/";
    // ftp, a bare host, a "//" address, a file address and an empty string are all refused without
    // a request; ReadUrl, by contrast, fetches "//" addresses. The upper-case "HTTP" scheme is
    // accepted, and that is the single request the server sees.
    for (const std::string& url : {"ftp://" + hostAndPath, hostAndPath, "//" + hostAndPath,
                                   std::string("file:///etc/hostname"), std::string()}) {
        EXPECT_EQ(WebRequest(url), "") << url;
    }
    EXPECT_EQ(WebRequest("HTTP://" + hostAndPath), "ok");
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(WebRequestTest, GbkAddressAndBodyGoOnTheWireAsUtf8) {
    TestServer server(TestServer::Answer(HttpAnswer("200 OK", "ok")));
    WebRequestOptions options;
    options.method = 1;
    options.body = "词=连衣裙";
    EXPECT_EQ(WebRequest(server.Url("/s?q=") + std::string("女装 裙"), options), "ok");
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0];
    // The non-ASCII path text is percent-encoded as UTF-8 and the blank becomes %20. The body is
    // converted to UTF-8 but not percent-encoded: its "=" goes through as it is.
    EXPECT_TRUE(request.starts_with("POST /s?q=%E5%A5%B3%E8%A3%85%20%E8%A3%99 HTTP/1.1\r\n"))
        << request;
    EXPECT_TRUE(request.ends_with("\r\n\r\n\xE8\xAF\x8D=\xE8\xBF\x9E\xE8\xA1\xA3\xE8\xA3\x99"))
        << request;
}

TEST_F(WebRequestTest, BodyBytesAreSentUnchangedInsteadOfTheText) {
    TestServer server(TestServer::Answer(HttpAnswer("200 OK", "ok")));
    WebRequestOptions options;
    options.method = 1;
    options.body = "ignored";
    // The explicit length keeps the embedded zero byte. bodyBytes is sent as is, and the text in
    // body is ignored.
    options.bodyBytes = std::string("\xB0\x00\x01z", 4);
    EXPECT_EQ(WebRequest(server.Url(), options), "ok");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(server.Requests()[0].ends_with(std::string("\r\n\r\n\xB0\x00\x01z", 8)));
}

TEST_F(WebRequestTest, RedirectsAreFollowedUnlessNoRedirect) {
    TestServer server([](const sim::RequestRecord& request) {
        return request.path == "/from" ? sim::SimResponse{302, {{"Location", "/to"}}, "moved"}
                                       : sim::SimResponse{200, {}, "arrived"};
    });

    std::string responseHeaders;
    WebRequestOptions options;
    options.responseHeaders = &responseHeaders;
    EXPECT_EQ(WebRequest(server.Url("/from"), options), "arrived");
    // responseHeaders describe the last answer: the final 200 when the redirect is followed, the
    // 302 when it is not.
    EXPECT_TRUE(responseHeaders.starts_with("HTTP/1.1 200 OK\r\n")) << responseHeaders;

    options.noRedirect = true;
    EXPECT_EQ(WebRequest(server.Url("/from"), options), "moved");
    EXPECT_TRUE(responseHeaders.starts_with("HTTP/1.1 302 Found\r\n")) << responseHeaders;
}

TEST_F(WebRequestTest, ProxyReceivesTheRequestAndItsCredentials) {
    struct Case {
        std::optional<int> flag;
        std::string credentialLine;
    };
    // "dTpw" is base64 of "u:p"
    const Case cases[] = {{std::nullopt, "Proxy-Authorization: Basic dTpw"},
                          {1, "Proxy-Authorization: Basic dTpw"},
                          {0, "Authorization: Basic dTpw"}};
    RefusingPort target;
    for (const Case& c : cases) {
        TestServer proxy(TestServer::Answer(HttpAnswer("200 OK", "via proxy")));
        WebRequestOptions options;
        options.proxy = "127.0.0.1:" + std::to_string(proxy.Port());
        options.proxyUser = "u";
        options.proxyPassword = "p";
        options.proxyCredentialFlag = c.flag;
        // The target port refuses connections, so getting "via proxy" shows the request went to
        // the proxy. The proxy sees the absolute target address in the request line.
        EXPECT_EQ(WebRequest(target.Url("/x"), options), "via proxy");
        ASSERT_EQ(proxy.Requests().size(), 1u);
        const std::string request = proxy.Requests()[0];
        EXPECT_TRUE(request.starts_with("GET " + target.Url("/x") + " HTTP/1.1\r\n")) << request;
        EXPECT_NE(request.find("\r\n" + c.credentialLine + "\r\n"), std::string::npos) << request;
        EXPECT_EQ(request.find("Proxy-Connection"), std::string::npos) << request;
    }
}

TEST_F(WebRequestTest, RequestHandleKeepsItsConnectionAndSettings) {
    // Every answer keeps the connection open; "/port" names the client's port.
    TestServer server([](const sim::RequestRecord& request) {
        // Answering with the client's own port lets two equal bodies show that the handle reused
        // one connection.
        return request.path == "/from"
                   ? sim::SimResponse{302, {{"Location", "/port"}}, "moved", true}
                   : sim::SimResponse{200, {}, std::to_string(request.peerPort), true};
    });
    net_testing::SetPhaseObserver(RecordPhase);

    RequestHandle handle;
    WebRequestOptions options;
    options.requestObject = &handle;
    options.timeoutSeconds = 10;
    const std::string first = WebRequest(server.Url("/port"), options);
    // With the default one-second length, timeoutSeconds 10 gives a 10000 ms phase.
    EXPECT_EQ(g_lastPhaseMs.load(), 10000);
    options.timeoutSeconds = -1;
    // -1 keeps the handle's earlier 10 seconds instead of falling back to the default, so the
    // phase stays 10000 ms.
    EXPECT_EQ(WebRequest(server.Url("/port"), options), first);  // same connection
    EXPECT_EQ(g_lastPhaseMs.load(), 10000);

    // A redirect switch turned off stays off for the handle.
    options.noRedirect = true;
    EXPECT_EQ(WebRequest(server.Url("/from"), options), "moved");
    options.noRedirect = false;
    EXPECT_EQ(WebRequest(server.Url("/from"), options), "moved");
    // The same address without the handle follows the redirect, so the kept-off switch belongs to
    // the handle alone.
    EXPECT_NE(WebRequest(server.Url("/from")), "moved");
}

TEST_F(WebRequestTest, BodyAboveTheCapIsAbandoned) {
    for (const size_t size : {kMaxResponseBytes, kMaxResponseBytes + 1}) {
        TestServer server(TestServer::Answer(HttpAnswer("200 OK", std::string(size, 'x'))));
        std::string responseHeaders = "stale";
        WebRequestOptions options;
        options.responseHeaders = &responseHeaders;
        const std::string body = WebRequest(server.Url(), options);
        // Exactly the cap gives the full body and headers; one byte over empties both the body and
        // responseHeaders.
        EXPECT_EQ(body.size(), size <= kMaxResponseBytes ? size : 0u);
        EXPECT_EQ(responseHeaders.empty(), size > kMaxResponseBytes);
    }
}

TEST_F(WebRequestTest, TimeoutSecondsSetsThePhaseBound) {
    // One "second" lasts 50 ms here, so t is 500 ms for 10 and 750 ms for 15.
    net_testing::SetSecondLength(50ms);
    net_testing::SetPhaseObserver(RecordPhase);
    struct Case {
        int timeoutSeconds;
        bool handleHadTen;  // a handle on which an earlier call set 10 s
        long phaseMs;
    };
    // 0, -5, and -1 on a fresh handle all fall back to fifteen seconds, which is 750 ms here. -1
    // on a handle that earlier set 10 keeps 500 ms.
    const Case cases[] = {
        {10, false, 500}, {0, false, 750}, {-5, false, 750}, {-1, false, 750}, {-1, true, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeoutSeconds);
        TestServer silent(TestServer::Silent());
        RequestHandle handle;
        WebRequestOptions options;
        options.requestObject = &handle;
        if (c.handleHadTen) {
            options.timeoutSeconds = 10;
            // This call only sets the handle's time-out; the temporary port lives until the end of
            // the statement, so the call is refused.
            WebRequest(RefusingPort().Url(), options);
        }
        options.timeoutSeconds = c.timeoutSeconds;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(WebRequest(silent.Url(), options), "");
        EXPECT_EQ(g_lastPhaseMs.load(), c.phaseMs);
        // A server that accepts and stays silent is given one phase of
        // stillness (how soon after it the call ends is measured in
        // tests/reliability).
        EXPECT_GE(MillisecondsSince(start), c.phaseMs);
    }
}

TEST_F(WebRequestTest, ReceivingIsBoundedByStillnessAndTheWholeCallByFourPhases) {
    net_testing::SetSecondLength(100ms);  // t = 400 ms below
    // Pieces of 1 KiB every 100 ms: 10 KiB a second, above the low-speed floor.
    const std::string piece(1024, 'x');
    // Without a length the call cannot foresee its end, and only its bound
    // ends it.
    auto trickle = [&piece](int pieces, bool withLength = true) {
        sim::RawScript script;
        // The first piece is the head, with a Content-Length for all pieces or a bare "Connection:
        // close". Each 1 KiB piece then follows after 100 ms.
        script.pieces.push_back(
            {0ms, withLength ? "HTTP/1.1 200 OK\r\nContent-Length: " +
                                   std::to_string(pieces * piece.size()) + "\r\n\r\n"
                             : std::string("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")});
        for (int i = 0; i < pieces; ++i)
            script.pieces.push_back({100ms, piece});
        return script;
    };
    WebRequestOptions options;
    options.timeoutSeconds = 4;
    RequestFailure failure = RequestFailure::None;
    options.failure = &failure;

    // 1 s in all, more than t, but never still for t: the whole body arrives.
    TestServer slow(trickle(10));
    // Ten pieces take about 1 s, 2.5 times t, but no gap reaches 400 ms of stillness, so all 10240
    // bytes arrive.
    EXPECT_EQ(WebRequest(slow.Url(), options).size(), 10 * piece.size());
    EXPECT_EQ(failure, RequestFailure::None);

    // 3 s in all is more than 4 t: the call ends at 4 t with nothing.
    TestServer endless(trickle(30, false));
    const auto start = std::chrono::steady_clock::now();
    // Thirty pieces need about 3 s, past the 1600 ms bound of four phases, so the call ends empty
    // with TimedOut.
    EXPECT_EQ(WebRequest(endless.Url(), options), "");
    const long long elapsed = MillisecondsSince(start);
    EXPECT_GE(elapsed, 1600 - 100);  // curl rounds its own clock
    EXPECT_EQ(failure, RequestFailure::TimedOut);

    // With its length announced, the rate it comes at shows after one phase
    // that it cannot arrive within 4 t: it ends then.
    TestServer foreseen(trickle(30));
    const auto foreseenStart = std::chrono::steady_clock::now();
    // 30720 bytes announced at about 10 KiB a second need about 3 s. That is already beyond four
    // phases after the first, so the call ends before the whole-call bound.
    EXPECT_EQ(WebRequest(foreseen.Url(), options), "");
    EXPECT_LT(MillisecondsSince(foreseenStart), 1600 - 100);
    EXPECT_EQ(failure, RequestFailure::TimedOut);
}

TEST_F(WebRequestTest, ATrickleBelowTheFloorEndsAsATimeOutAfterOnePhase) {
    net_testing::SetSecondLength(100ms);  // t = 400 ms below, the floor 410 bytes a phase
    sim::RawScript script;
    script.pieces.push_back({0ms, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"});
    // One byte every 50 ms gives 8 bytes in a 400 ms phase, far below the floor, so a time-out
    // comes after the first phase. It arrives between 400 ms and the 1600 ms whole-call bound.
    for (int i = 0; i < 100; ++i)
        script.pieces.push_back({50ms, "x"});  // 20 bytes a second, never still
    TestServer trickling(script);
    WebRequestOptions options;
    options.timeoutSeconds = 4;
    RequestFailure failure = RequestFailure::None;
    options.failure = &failure;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WebRequest(trickling.Url(), options), "");
    const long long elapsed = MillisecondsSince(start);
    EXPECT_EQ(failure, RequestFailure::TimedOut);
    EXPECT_GE(elapsed, 400);
    EXPECT_LT(elapsed, 1600);  // before the bound of the whole call

    ReadUrlOptions readOptions;  // 15 s: t = 1.5 s here
    readOptions.failure = &failure;
    ReadUrl(trickling.Url(), readOptions);
    EXPECT_EQ(failure, RequestFailure::TimedOut);
}

// Each way a request can fail has its own failure, so the seller is told
// what happened.
TEST_F(WebRequestTest, EachFailureIsNamed) {
    net_testing::SetSecondLength(50ms);
    RefusingPort refusing;
    TestServer silent(TestServer::Silent());
    TestServer whole(TestServer::Answer(HttpAnswer("200 OK", "hello")));
    TestServer errorStatus(TestServer::Answer(HttpAnswer("500 Internal Server Error", "oops")));
    TestServer empty(TestServer::Answer(HttpAnswer("200 OK", "")));
    TestServer large(TestServer::Answer(HttpAnswer("200 OK", std::string(2048, 'x'))));
    TestServer notHttp(TestServer::Answer("SSH-2.0-OpenSSH_9.2\r\n"));
    TestServer cutShort(TestServer::Answer("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf"));
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // This chunk size does not fit in 64 bits.
    TestServer hugeChunk(TestServer::Answer(chunked + "FFFFFFFFFFFFFFFFFFFF\r\nx\r\n0\r\n\r\n"));
    TestServer negativeChunk(TestServer::Answer(chunked + "-5\r\nhello\r\n0\r\n\r\n"));
    TestServer longLocation(TestServer::Answer("HTTP/1.1 302 Found\r\nLocation: /" +
                                               std::string(1 << 20, 'a') +
                                               "\r\nContent-Length: 0\r\n\r\n"));
    // 20000 Set-Cookie lines of at least 57 bytes each make over 1.1 MB of headers.
    std::string cookies = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 20000; ++i)
        cookies += "Set-Cookie: c" + std::to_string(i) + "=" + std::string(40, 'v') + "\r\n";
    TestServer cookieStorm(TestServer::Answer(cookies + "Content-Length: 2\r\n\r\nok"));
    CancelToken cancelled;
    cancelled.Cancel();
    struct Case {
        const char* name;
        std::string url;
        size_t cap;
        const CancelToken* cancel;
        RequestFailure failure;
        std::string body;
    };
    // An error status still counts as no failure. With the 2048-byte answer, a cap of 2048 passes
    // and a cap of 2047 is Oversized.
    const Case cases[] = {
        {"whole answer", whole.Url(), kMaxResponseBytes, nullptr, RequestFailure::None, "hello"},
        {"error status", errorStatus.Url(), kMaxResponseBytes, nullptr, RequestFailure::None,
         "oops"},
        {"empty body", empty.Url(), kMaxResponseBytes, nullptr, RequestFailure::None, ""},
        {"at the cap", large.Url(), 2048, nullptr, RequestFailure::None, std::string(2048, 'x')},
        {"over the cap", large.Url(), 2047, nullptr, RequestFailure::Oversized, ""},
        {"refused", refusing.Url(), kMaxResponseBytes, nullptr, RequestFailure::ConnectionFailed,
         ""},
        {"no such host", "http://no-such-host.invalid/", kMaxResponseBytes, nullptr,
         RequestFailure::ConnectionFailed, ""},
        {"silent", silent.Url(), kMaxResponseBytes, nullptr, RequestFailure::TimedOut, ""},
        {"not HTTP", notHttp.Url(), kMaxResponseBytes, nullptr, RequestFailure::Malformed, ""},
        {"cut short", cutShort.Url(), kMaxResponseBytes, nullptr, RequestFailure::Malformed, ""},
        {"chunk size past 64 bits", hugeChunk.Url(), kMaxResponseBytes, nullptr,
         RequestFailure::Malformed, ""},
        {"negative chunk size", negativeChunk.Url(), kMaxResponseBytes, nullptr,
         RequestFailure::Malformed, ""},
        {"1 MiB Location", longLocation.Url(), kMaxResponseBytes, nullptr,
         RequestFailure::Malformed, ""},
        {"Set-Cookie storm", cookieStorm.Url(), kMaxResponseBytes, nullptr,
         RequestFailure::Malformed, ""},
        {"cancelled", whole.Url(), kMaxResponseBytes, &cancelled, RequestFailure::Cancelled, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestFailure failure = RequestFailure::None;
        WebRequestOptions options;
        // Ten seconds at 50 ms each gives the silent case a 500 ms phase.
        options.timeoutSeconds = 10;
        options.maxResponseBytes = c.cap;
        options.cancel = c.cancel;
        options.failure = &failure;
        EXPECT_EQ(WebRequest(c.url, options), c.body);
        EXPECT_EQ(failure, c.failure);

        ReadUrlOptions readOptions;
        readOptions.maxResponseBytes = c.cap;
        readOptions.cancel = c.cancel;
        readOptions.failure = &failure;
        // ReadUrl must name the same failure for each case; its body is not compared here.
        ReadUrl(c.url, readOptions);
        EXPECT_EQ(failure, c.failure);
    }
}

TEST_F(WebRequestTest, CancellingATokenEndsItsRequestsInFlightAndRefusesNewOnesOnly) {
    TestServer silent(TestServer::Silent());
    CancelToken cancelled;
    CancelToken other;
    WebRequestOptions options;
    options.cancel = &cancelled;
    ReadUrlOptions readOptions;
    readOptions.cancel = &cancelled;
    std::vector<std::future<std::string>> pending;
    for (int i = 0; i < 3; ++i) {
        // Three WebRequest calls and one ReadUrl call below share the token and wait on the silent
        // server.
        pending.push_back(std::async(std::launch::async, [&] {
            return WebRequest(silent.Url(), options);  // 15 s a phase
        }));
    }
    pending.push_back(
        std::async(std::launch::async, [&] { return ReadUrl(silent.Url(), readOptions); }));
    // A request of other work, on a server that answers once the cancelled
    // requests have ended.
    std::promise<void> othersEnded;
    std::shared_future<void> othersEndedFuture = othersEnded.get_future().share();
    // This handler blocks until the promise is set, for at most 10 s, so the request under the
    // other token is still in flight when the first token is cancelled.
    TestServer slow([othersEndedFuture](const sim::RequestRecord&) {
        othersEndedFuture.wait_for(10s);
        return sim::SimResponse{200, {}, "late"};
    });
    WebRequestOptions otherOptions;
    otherOptions.cancel = &other;
    auto untouched =
        std::async(std::launch::async, [&] { return WebRequest(slow.Url(), otherOptions); });
    // Waiting until all four requests reach the silent server makes the cancellation hit requests
    // in flight, not ones that have not yet been sent.
    ASSERT_TRUE(silent.WaitForRequests(pending.size()));
    ASSERT_TRUE(slow.WaitForRequests(1));
    cancelled.Cancel();
    for (auto& request : pending) {
        // Five seconds is far below the fifteen-second phase, so a ready result can only come from
        // the cancellation.
        ASSERT_EQ(request.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(request.get(), "");
    }
    othersEnded.set_value();
    EXPECT_EQ(untouched.get(), "late");

    TestServer server(TestServer::Answer(HttpAnswer("200 OK", "ok")));
    EXPECT_EQ(WebRequest(server.Url(), options), "");
    EXPECT_EQ(ReadUrl(server.Url(), readOptions), "");
    // The cancelled token refuses new calls before anything is sent, so the server records no
    // request.
    EXPECT_TRUE(server.Requests().empty());
    // Nothing of the process is left cancelled.
    EXPECT_EQ(WebRequest(server.Url()), "ok");
    EXPECT_EQ(WebRequest(server.Url(), otherOptions), "ok");
}

TEST_F(WebRequestTest, ManyThreadsRequestAtOnce) {
    TestServer server([](const sim::RequestRecord& request) {
        // Each answer echoes the body and sets cookie id to it, so a mix-up between threads shows
        // in either the body or the merged cookies.
        return sim::SimResponse{
            200, {{"Set-Cookie", "id=" + request.body + "; path=/"}}, request.body};
    });
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                const std::string body = std::to_string(t * 100 + i);
                std::string cookies = "x=1";
                WebRequestOptions options;
                options.method = 1;
                options.body = body;
                options.cookies = &cookies;
                if (WebRequest(server.Url("/echo"), options) == body &&
                    cookies == "id=" + body + "; x=1") {
                    ++good;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Six threads of five requests each must all succeed: 30.
    EXPECT_EQ(good.load(), 30);
}

}  // namespace
}  // namespace dp::tests
