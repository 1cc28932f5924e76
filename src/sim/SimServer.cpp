/*
 * A small HTTP/1.1 server on the loopback address that hands each parsed request to a handler. An
 * acceptor thread queues accepted sockets, at most 512 at a time, and worker threads take them off
 * the queue. Each worker reads requests one after another on its connection, logs each one, and
 * passes a SimConnection to the handler; the connection stays open only while the answer allows
 * keep-alive. A wake socket is passed to every wait, so Stop can break into blocked waits before
 * it sets `stopping`, joins the threads and closes the sockets. Respond and Scripted build
 * handlers: the first answers with a SimResponse, the second sends raw byte pieces after delays.
 */
#include "sim/SimServer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "text/Text.h"

namespace dp::sim {
namespace {

constexpr size_t kMaxQueued = 512;      // accepted connections waiting for a worker
constexpr size_t kMaxHead = 64 * 1024;  // request line and headers
constexpr size_t kMaxBody = 16 * 1024 * 1024;
constexpr size_t kMaxLog = 10000;
constexpr int kIoTimeoutMs = 15000;

// Sends until the whole view is written; a would-block result waits up to 15 s for writability,
// and a wait result of zero or less, or a hang-up, gives up with false.
bool SendAll(Socket wake, Socket socket, std::string_view data) {
    while (!data.empty()) {
        const long n = SendSome(socket, data.data(), data.size());
        if (n > 0) {
            data.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n == kWouldBlock) {
            const int events = WaitFor(wake, socket, kWritable, kIoTimeoutMs);
            if (events <= 0 || (events & kHangUp)) {
                return false;
            }
            continue;
        }
        return false;
    }
    return true;
}

// Reads more bytes into buffer; false on end, error, time-out or stop.
bool ReadMore(Socket wake, Socket socket, std::string& buffer) {
    // Returns after the first successful read, so callers loop until they have the bytes they
    // need.
    char chunk[16384];
    for (;;) {
        const long n = ReceiveSome(socket, chunk, sizeof chunk);
        if (n > 0) {
            buffer.append(chunk, static_cast<size_t>(n));
            return true;
        }
        if (n != kWouldBlock) {
            return false;
        }
        if (WaitFor(wake, socket, kReadable, kIoTimeoutMs) <= 0) {
            return false;
        }
    }
}

bool HasHeader(const std::vector<std::pair<std::string, std::string>>& headers,
               std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) {
        return AsciiLower(h.first) == AsciiLower(std::string(name));
    });
}

std::string HeaderValue(const RequestRecord& r, std::string_view name) {
    for (const auto& [key, value] : r.headers) {
        // Only the stored key is lowered, so `name` must be passed in lower case ("connection").
        if (AsciiLower(key) == name) {
            return value;
        }
    }
    return {};
}

// Reads one request from socket; buffer holds bytes already read and keeps any
// that follow the request.
bool ReadRequest(Socket wake, Socket socket, std::string& buffer, RequestRecord& r) {
    size_t headEnd;
    // The size limit is checked before each read, so a head can exceed 64 KiB by up to one 16 KiB
    // chunk before it is rejected.
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (buffer.size() > kMaxHead || !ReadMore(wake, socket, buffer)) {
            return false;
        }
    }
    const std::string head = buffer.substr(0, headEnd);
    std::string body = buffer.substr(headEnd + 4);

    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t sp1 = requestLine.find(' ');
    const size_t sp2 = requestLine.rfind(' ');
    // Needs at least two distinct spaces: sp1 is the first space and sp2 the last, so "GET /a
    // HTTP/1.1" gives method "GET", target "/a" and version "HTTP/1.1".
    if (sp1 == std::string::npos || sp2 == sp1) {
        return false;
    }
    r.method = requestLine.substr(0, sp1);
    std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    r.version = requestLine.substr(sp2 + 1);
    if (target.rfind("http://", 0) == 0) {  // absolute form, as sent to a proxy
        const size_t slash = target.find('/', 7);
        target = slash == std::string::npos ? "/" : target.substr(slash);
    }
    const size_t question = target.find('?');
    r.path = target.substr(0, question);
    r.query = question == std::string::npos ? "" : target.substr(question + 1);

    size_t contentLength = 0;
    bool expectContinue = false;
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd - start);
        const size_t colon = line.find(':');
        // Header lines without a colon are skipped and not recorded.
        if (colon == std::string::npos) {
            continue;
        }
        std::string name = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        const size_t first = value.find_first_not_of(" \t");
        const size_t last = value.find_last_not_of(" \t");
        value = first == std::string::npos ? "" : value.substr(first, last - first + 1);
        const std::string lower = AsciiLower(name);
        if (lower == "content-length") {
            // A non-numeric value parses as 0, so the request is treated as having no body.
            contentLength = std::strtoull(value.c_str(), nullptr, 10);
        } else if (lower == "expect" && value.find("100") != std::string::npos) {
            expectContinue = true;
        }
        r.headers.emplace_back(std::move(name), std::move(value));
    }
    if (contentLength > kMaxBody) {
        return false;
    }
    // "100 Continue" is sent only when the announced body has not fully arrived with the head.
    if (expectContinue && body.size() < contentLength &&
        !SendAll(wake, socket, "HTTP/1.1 100 Continue\r\n\r\n")) {
        return false;
    }
    while (body.size() < contentLength) {
        if (!ReadMore(wake, socket, body)) {
            return false;
        }
    }
    // Bytes after this request's body stay in the buffer for the next request on the same
    // connection, so pipelined requests are read in order.
    buffer = body.substr(contentLength);
    body.resize(contentLength);
    // raw is rebuilt from the head and the body, leaving out any following bytes.
    r.raw = head + "\r\n\r\n" + body;
    r.body = std::move(body);
    return true;
}

std::string Serialize(const SimResponse& response) {
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       ReasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    if (!HasHeader(response.headers, "Content-Type")) {
        head += "Content-Type: text/html\r\n";
    }
    // Content-Length always comes from the body size, and Content-Type defaults to text/html when
    // the response has none.
    head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    if (!response.keepAlive) {
        head += "Connection: close\r\n";
    }
    return head + "\r\n";
}

// Ends the answer and lets the client read all of it before the socket goes
// (a close with unread input would reset the connection).
void CloseGently(Socket wake, Socket socket) {
    // Shutting down sending first and then reading whatever the client still sends (at most five
    // reads, each waiting 200 ms, up to 64 KiB) keeps the close from resetting the connection.
    ShutdownSending(socket);
    std::string drain;
    for (int i = 0; i < 5 && drain.size() < kMaxHead; ++i) {
        if (WaitFor(wake, socket, kReadable, 200) <= 0) {
            break;
        }
        const size_t before = drain.size();
        if (!ReadMore(wake, socket, drain) || drain.size() == before) {
            break;
        }
    }
    CloseSocket(socket);
}

}  // namespace

const char* ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 307:
            return "Temporary Redirect";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 429:
            return "Too Many Requests";
        case 503:
            return "Service Unavailable";
        case 500:
            return "Internal Server Error";
        default:
            // Any status not listed still gets a reason phrase, "Status", so the status line stays
            // well formed.
            return "Status";
    }
}

// Builds a complete raw answer for scripts: the given status and header lines, a computed
// Content-Length and "Connection: close".
std::string HttpAnswer(const std::string& status, const std::string& body,
                       const std::vector<std::string>& headerLines) {
    std::string answer = "HTTP/1.1 " + status + "\r\n";
    for (const std::string& line : headerLines) {
        answer += line + "\r\n";
    }
    answer += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    return answer + body;
}

// ---- one connection ----------------------------------------------------------

bool SimConnection::Send(std::string_view bytes) {
    // After Reset every Send fails without touching the socket.
    return !m_reset && SendAll(m_wake, m_socket, bytes);
}

bool SimConnection::Pause(std::chrono::milliseconds duration) {
    if (duration.count() <= 0) {
        return true;
    }
    // The wait watches only the wake socket, so a result of 0 (the full delay elapsed) means true;
    // a Stop during the pause returns false.
    return WaitFor(m_wake, kNoSocket, 0, static_cast<int>(duration.count())) == 0;
}

void SimConnection::Answer(const SimResponse& response, bool cutShort) {
    if (Send(Serialize(response))) {
        // A cut-short answer still announces the full Content-Length but sends only half the body:
        // a 1000-byte body stops after 500 bytes.
        const size_t bytes = cutShort ? response.body.size() / 2 : response.body.size();
        Send(std::string_view(response.body).substr(0, bytes));
    }
    // Keep-alive needs all four: the response allows it, the body was not cut short, the request
    // was HTTP/1.1, and the client did not send "Connection: close".
    m_keepAlive = response.keepAlive && !cutShort && m_request.version == "HTTP/1.1" &&
                  AsciiLower(HeaderValue(m_request, "connection")) != "close";
}

void SimConnection::Reset() {
    // Idempotent, and Serve returns without closing the socket again once m_reset is set.
    if (m_reset) {
        return;
    }
    ResetSocket(m_socket);
    m_reset = true;
}

void SimConnection::HoldUntilClientLeaves() {
    char chunk[4096];
    while (!m_reset) {
        // Waits with no time limit and discards whatever the client sends; it returns on hang-up,
        // end of stream, a failed read or a negative wait result.
        const int events = WaitFor(m_wake, m_socket, kReadable, -1);
        if (events < 0 || (events & kHangUp)) {
            return;
        }
        const long n = ReceiveSome(m_socket, chunk, sizeof chunk);
        if (n == 0 || n == kFailed) {
            return;
        }
    }
}

// ---- the server --------------------------------------------------------------

struct SimServer::Impl {
    ConnectionHandler handler;
    int workerCount;

    // Holds the last 10000 requests; `logged` wakes WaitForRequests on each new entry.
    mutable std::mutex logMutex;
    mutable std::condition_variable logged;
    std::deque<RequestRecord> log;

    std::mutex lifecycle;  // Start / Stop
    // Atomic so Port can be read without the lifecycle lock while Start or Stop runs.
    std::atomic<int> port{0};
    Socket listener = kNoSocket;
    Socket wake = kNoSocket;  // becomes readable for good on Stop
    std::thread acceptor;
    std::vector<std::thread> workers;
    std::mutex queueMutex;
    std::condition_variable queueCv;
    std::deque<std::pair<Socket, int>> queue;  // socket, client port
    // Guarded by queueMutex together with the queue, so a worker's wait predicate sees it together
    // with the queue's state.
    bool stopping = false;

    // At least one worker is started, even for a count of zero or less.
    Impl(ConnectionHandler h, int w) : handler(std::move(h)), workerCount(std::max(1, w)) {}

    void Log(const RequestRecord& r) {
        {
            std::lock_guard lock(logMutex);
            log.push_back(r);
            if (log.size() > kMaxLog) {
                log.pop_front();
            }
        }
        logged.notify_all();
    }

    void Serve(Socket socket, int peerPort) {
        std::string buffer;
        for (;;) {
            RequestRecord request;
            request.peerPort = peerPort;
            if (!ReadRequest(wake, socket, buffer, request)) {
                CloseSocket(socket);
                return;
            }
            // The request is logged before the handler runs, so a handler that holds the
            // connection open still leaves its request in the log.
            Log(request);
            SimConnection connection(wake, socket, std::move(request));
            handler(connection);
            if (connection.m_reset) {
                return;
            }
            if (!connection.m_keepAlive) {
                CloseGently(wake, socket);
                return;
            }
        }
    }

    void Accept() {
        for (;;) {
            // StopLocked joins this thread after calling Wake, so this negative wait result is the
            // loop's only way out.
            if (WaitFor(wake, listener, kReadable, -1) < 0) {
                return;
            }
            int peerPort = 0;
            bool outOfResources = false;
            const Socket socket = AcceptConnection(listener, peerPort, outOfResources);
            if (socket == kNoSocket) {
                if (outOfResources) {
                    // Out of descriptors: give the workers time to free some.
                    WaitFor(wake, kNoSocket, 0, 10);
                }
                continue;
            }
            std::unique_lock lock(queueMutex);
            // When 512 sockets are already waiting, the new connection is closed at once rather
            // than queued.
            if (queue.size() >= kMaxQueued) {
                lock.unlock();
                CloseSocket(socket);
                continue;
            }
            queue.emplace_back(socket, peerPort);
            lock.unlock();
            queueCv.notify_one();
        }
    }

    void Work() {
        for (;;) {
            std::pair<Socket, int> next;
            {
                std::unique_lock lock(queueMutex);
                queueCv.wait(lock, [&] { return stopping || !queue.empty(); });
                // Workers leave on `stopping` even if sockets are still queued; StopLocked closes
                // those.
                if (stopping) {
                    return;
                }
                next = queue.front();
                queue.pop_front();
            }
            Serve(next.first, next.second);
        }
    }

    bool Start(int wantedPort) {
        std::lock_guard guard(lifecycle);
        // A second Start while running fails; Stop has to come first.
        if (listener != kNoSocket) {
            return false;
        }
        int boundPort = 0;
        const Socket listening = ListenOnLoopback(wantedPort, boundPort);
        if (listening == kNoSocket) {
            return false;
        }
        const Socket waking = OpenWakeSocket();
        if (waking == kNoSocket) {
            CloseSocket(listening);
            return false;
        }
        listener = listening;
        wake = waking;
        port.store(boundPort);
        {
            std::lock_guard lock(queueMutex);
            // Cleared under queueMutex before any worker starts, so a restart does not see the
            // previous Stop's flag.
            stopping = false;
        }
        try {
            acceptor = std::thread([this] { Accept(); });
            for (int i = 0; i < workerCount; ++i) {
                workers.emplace_back([this] { Work(); });
            }
        } catch (const std::system_error&) {
            // If thread creation fails, StopLocked joins the threads already made and closes both
            // sockets.
            StopLocked();
            return false;
        }
        return true;
    }

    void StopLocked() {
        // Does nothing when the server was never started or is already stopped, so the
        // destructor's Stop can always run.
        if (listener == kNoSocket) {
            return;
        }
        // Wake comes first so workers blocked on socket I/O in Serve return; setting `stopping`
        // alone would not reach them.
        Wake(wake);
        {
            std::lock_guard lock(queueMutex);
            stopping = true;
        }
        queueCv.notify_all();
        if (acceptor.joinable()) {
            acceptor.join();
        }
        for (auto& worker : workers) {
            worker.join();
        }
        workers.clear();
        for (const auto& [socket, peerPort] : queue) {
            CloseSocket(socket);
        }
        queue.clear();
        CloseSocket(listener);
        CloseSocket(wake);
        listener = kNoSocket;
        wake = kNoSocket;
    }
};

SimServer::SimServer(ConnectionHandler handler, int workers)
    : m_impl(std::make_unique<Impl>(std::move(handler), workers)) {}

SimServer::~SimServer() {
    Stop();
}

ConnectionHandler SimServer::Respond(SimHandler handler) {
    // The handler only maps a request to a response; Answer sends it and decides keep-alive.
    return [handler = std::move(handler)](SimConnection& c) { c.Answer(handler(c.Request())); };
}

ConnectionHandler SimServer::Scripted(RawScript script) {
    return [script = std::move(script)](SimConnection& c) {
        // Each piece is sent after its delay, and the script stops at the first interrupted pause
        // or failed send.
        for (const RawScript::Piece& piece : script.pieces) {
            if (!c.Pause(piece.delay) || !c.Send(piece.bytes)) {
                break;
            }
        }
        if (script.holdOpen) {
            c.HoldUntilClientLeaves();
        }
    };
}

RawScript SimServer::Answer(std::string bytes) {
    RawScript script;
    script.pieces.push_back({std::chrono::milliseconds(0), std::move(bytes)});
    return script;
}

// No bytes at all; the connection is held until the client leaves or the server stops.
RawScript SimServer::Silent() {
    RawScript script;
    script.holdOpen = true;
    return script;
}

bool SimServer::Start(int port) {
    return m_impl->Start(port);
}

void SimServer::Stop() {
    std::lock_guard guard(m_impl->lifecycle);
    m_impl->StopLocked();
}

int SimServer::Port() const {
    return m_impl->port.load();
}

std::string SimServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(Port());
}

std::string SimServer::Url(const std::string& path) const {
    return BaseUrl() + path;
}

std::vector<RequestRecord> SimServer::RequestLog() const {
    std::lock_guard lock(m_impl->logMutex);
    return {m_impl->log.begin(), m_impl->log.end()};
}

void SimServer::ClearRequestLog() {
    std::lock_guard lock(m_impl->logMutex);
    m_impl->log.clear();
}

std::vector<std::string> SimServer::Requests() const {
    std::lock_guard lock(m_impl->logMutex);
    std::vector<std::string> raw;
    raw.reserve(m_impl->log.size());
    for (const RequestRecord& r : m_impl->log) {
        raw.push_back(r.raw);
    }
    return raw;
}

bool SimServer::WaitForRequests(size_t n, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_impl->logMutex);
    // Compares the current log length, so after ClearRequestLog it counts from zero, and because
    // the log is capped at 10000, a larger n can only time out.
    return m_impl->logged.wait_for(lock, limit, [&] { return m_impl->log.size() >= n; });
}

}  // namespace dp::sim
