#pragma once
// A small HTTP/1.1 server on 127.0.0.1: a socket loop, request parsing, a
// request log that keeps each request as it arrived, and the connection
// faults a client must survive (reset, silence, a cut answer, a trickle).
// The simulated marketplace is one handler on it; the client tests are
// others (scripted raw answers, a few routes).
//
// It is written on POSIX sockets rather than with cpp-httplib's server: the
// log must keep the header lines in the order they arrived and the request's
// HTTP version, and the faults act on the connection itself, none of which
// cpp-httplib's handler interface exposes.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/SimSocket.h"

namespace dp::sim {

struct RequestRecord {
    std::string method;
    std::string path;
    std::string query;  // raw, as sent
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order received
    std::string version;                                       // "HTTP/1.0" or "HTTP/1.1"
    std::string raw;                                           // head and body, byte for byte
    int peerPort = 0;                                          // the client's port
};

// An answer. Content-Length is added, and "Connection: close" unless
// keepAlive; the headers go out in this order, exactly as written (so a
// handler can send "set-cookie" in lower case or a redirect). Without a
// Content-Type header, "text/html" is sent.
struct SimResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool keepAlive = false;  // serve the client's next request on this connection
};
using SimHandler = std::function<SimResponse(const RequestRecord&)>;

// One accepted connection with its request read, as a handler sees it. Every
// wait ends when the server stops.
class SimConnection {
  public:
    const RequestRecord& Request() const { return m_request; }

    // Writes bytes as they are; false once the client has gone, after a
    // time-out, or when the server stops.
    bool Send(std::string_view bytes);
    // Sleeps; false when the server stops.
    bool Pause(std::chrono::milliseconds duration);
    // A whole answer; with cutShort only half its body, then the close.
    void Answer(const SimResponse& response, bool cutShort = false);
    // Closes with a reset instead of an answer.
    void Reset();
    // Says nothing until the client gives up (or the server stops).
    void HoldUntilClientLeaves();

  private:
    friend class SimServer;
    SimConnection(Socket wake, Socket socket, RequestRecord request)
        : m_wake(wake), m_socket(socket), m_request(std::move(request)) {}

    Socket m_wake;  // readable once the server stops
    Socket m_socket;
    RequestRecord m_request;
    bool m_reset = false;
    bool m_keepAlive = false;
};

using ConnectionHandler = std::function<void(SimConnection&)>;

// Raw answers for client tests: pieces of bytes, each after its delay.
struct RawScript {
    struct Piece {
        std::chrono::milliseconds delay{0};  // before the bytes are written
        std::string bytes;
    };
    std::vector<Piece> pieces;
    bool holdOpen = false;  // after the pieces: keep the connection, say nothing
};

class SimServer {
  public:
    explicit SimServer(ConnectionHandler handler, int workers = 16);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Handlers that answer each request from a function, or with a script.
    static ConnectionHandler Respond(SimHandler handler);
    static ConnectionHandler Scripted(RawScript script);
    // A script that answers with these bytes; one that reads and never answers.
    static RawScript Answer(std::string bytes);
    static RawScript Silent();

    bool Start(int port = 0);  // 0: a free port
    void Stop();
    int Port() const;
    std::string BaseUrl() const;  // "http://127.0.0.1:PORT"
    std::string Url(const std::string& path = "/") const;

    std::vector<RequestRecord> RequestLog() const;  // the last 10000 requests
    void ClearRequestLog();
    // The raw requests of the log, in order.
    std::vector<std::string> Requests() const;
    // Waits until n requests have been logged; false after the limit.
    bool WaitForRequests(size_t n,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A complete HTTP/1.1 answer with a Content-Length and "Connection: close".
std::string HttpAnswer(const std::string& status, const std::string& body,
                       const std::vector<std::string>& headerLines = {});

// The reason phrase of a status ("OK", "Not Found", ...).
const char* ReasonPhrase(int status);

}  // namespace dp::sim
