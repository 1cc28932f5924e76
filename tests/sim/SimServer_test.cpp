/*
 * Checks the generic simulated server and the simulator program's command line. A handler turns
 * each logged request into a response. The tests send raw bytes and check keep-alive with two
 * requests in one write, the exact reply bytes, and the request log with its headers, body and
 * peer port. They also check that HTTP/1.0 or Connection: close ends the connection. When a
 * program path is given and the platform is not Windows, the program's help and port checks are
 * run through popen.
 */
#include "sim/SimServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "RawClient.h"

namespace dp::tests {
namespace {

TEST(SimServer, KeptConnectionServesTheNextRequestAndLogsEachAsSent) {
    // The handler answers each request with its path as the body.
    sim::SimServer server(sim::SimServer::Respond([](const sim::RequestRecord& r) {
        return sim::SimResponse{200, {}, r.path, true};
    }));
    ASSERT_TRUE(server.Start());
    const std::string first = "GET /a HTTP/1.1\r\nHost: x\r\nX-B: 2\r\nX-A: 1\r\n\r\n";
    const std::string second =
        "POST /b HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n"
        "Connection: close\r\n\r\nabc";
    // Both requests in one write: the bytes after the first are the second.
    const auto reply = Exchange(server.Port(), first + second);
    EXPECT_FALSE(reply.timedOut);
    // The reply bytes are exact: the server adds a text/html Content-Type and the Content-Length
    // to each answer.
    EXPECT_EQ(reply.bytes,
              "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\n\r\n/a"
              "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\n\r\n/b");

    // Waits until both requests are recorded before reading the log.
    ASSERT_TRUE(server.WaitForRequests(2));
    // `Requests` returns each request's raw text, split where the next request begins.
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{first, second}));
    const auto log = server.RequestLog();
    EXPECT_EQ(log[0].headers, (std::vector<std::pair<std::string, std::string>>{
                                  {"Host", "x"}, {"X-B", "2"}, {"X-A", "1"}}));
    EXPECT_EQ(log[1].body, "abc");
    EXPECT_NE(log[0].peerPort, 0);
    // The same peer port shows that both requests came over one connection.
    EXPECT_EQ(log[0].peerPort, log[1].peerPort);
}

TEST(SimServer, HttpTenAndConnectionCloseEndTheConnectionAfterTheAnswer) {
    sim::SimServer server(sim::SimServer::Respond([](const sim::RequestRecord&) {
        return sim::SimResponse{200, {}, "ok", true};
    }));
    ASSERT_TRUE(server.Start());
    // Without keep-alive the server must close after answering. A kept connection would leave
    // `Exchange` waiting until its 5 s time-out.
    for (const std::string request :
         {"GET / HTTP/1.0\r\n\r\n", "GET / HTTP/1.1\r\nConnection: close\r\n\r\n"}) {
        SCOPED_TRACE(request);
        const auto reply = Exchange(server.Port(), request, 5000);
        EXPECT_FALSE(reply.timedOut);
        EXPECT_EQ(reply.body, "ok");
    }
}

// Runs the program through the POSIX shell (popen, its exit status).
#if defined(DP_SIM_BINARY) && !defined(_WIN32)
TEST(SimMarketplaceProgram, HelpDescribesTheArgumentsAndABadPortIsRefused) {
    struct Case {
        const char* arguments;
        int exitCode;
    };
    // Help exits 0. A non-numeric port, a port above 65535 or a second argument exits 2.
    for (const Case c :
         {Case{"--help", 0}, Case{"-h", 0}, Case{"80x", 2}, Case{"70000", 2}, Case{"1 2", 2}}) {
        SCOPED_TRACE(c.arguments);
        // Stderr is merged into the pipe, so the usage text is captured whichever stream it goes
        // to.
        const std::string command = std::string(DP_SIM_BINARY) + " " + c.arguments + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char chunk[512];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
            output.append(chunk, n);
        }
        // `pclose` returns a wait status; `WEXITSTATUS` takes the exit code from it.
        const int status = ::pclose(pipe);
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        // Every case, success or error, must begin with the same usage line.
        EXPECT_TRUE(output.starts_with("usage: sim-marketplace [--markup classic|api|v2] [port]\n"))
            << output;
        EXPECT_NE(output.find("--help"), std::string::npos);
    }
}
#endif

}  // namespace
}  // namespace dp::tests
