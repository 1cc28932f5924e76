/*
 * Runs one background thread that accepts loopback connections one at a time. For each connection
 * it reads the request up to its head and any announced body, records it under a mutex, and
 * replays the script's pieces. A pipe is the stop signal: the destructor writes one byte, and
 * every wait in the thread polls the pipe's read end beside its socket, so blocked reads, writes
 * and delays end promptly. Other threads read the captured requests through Requests() and
 * WaitForRequests(), using the mutex and condition variable. Connections kept by holdOpen are
 * closed only in the destructor, after the thread has joined.
 */
#include "net/RawServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace dp::tests {

RawServer::RawServer(Script script) : m_script(std::move(script)) {
    // The pipe must exist before the thread starts, because Run polls its read end from its first
    // iteration.
    if (pipe(m_stopPipe) != 0)
        throw std::runtime_error("pipe");
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname then writes the chosen one back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listenFd < 0 || bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(m_listenFd, 16) != 0 ||
        getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    // The thread starts last, once m_port and both descriptors are set, so Run never sees a
    // half-built object.
    m_thread = std::thread([this] { Run(); });
}

RawServer::~RawServer() {
    const char stop = 1;
    // Nothing ever reads this byte, so the pipe stays readable and every later poll in the thread
    // sees the stop at once. The write result is ignored.
    [[maybe_unused]] ssize_t written = write(m_stopPipe[1], &stop, 1);
    // Joining before any close keeps the thread from using a held, listening or pipe descriptor
    // after it is closed.
    m_thread.join();
    for (int fd : m_heldOpen)
        close(fd);
    close(m_listenFd);
    close(m_stopPipe[0]);
    close(m_stopPipe[1]);
}

RawServer::Script RawServer::Answer(std::string bytes) {
    Script script;
    // A zero-delay single piece with holdOpen left false: the bytes are written at once and the
    // connection is then closed.
    script.pieces.push_back({std::chrono::milliseconds(0), std::move(bytes)});
    return script;
}

RawServer::Script RawServer::Silent() {
    Script script;
    // With no pieces and holdOpen set, Serve only records the request and keeps the socket until
    // destruction.
    script.holdOpen = true;
    return script;
}

std::string RawServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> RawServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool RawServer::WaitForRequests(size_t n, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    // The predicate is checked before waiting and after each wake-up, so it returns true at once
    // if n requests are already there.
    return m_changed.wait_for(lock, limit, [&] { return m_requests.size() >= n; });
}

void RawServer::Run() {
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        // A failed poll, for example one interrupted by a signal, is simply retried.
        if (poll(fds, 2, -1) < 0)
            continue;
        // Stop is checked before accept, so a pending connection does not delay shutdown.
        if (fds[1].revents != 0)
            return;
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        // Serve runs on this thread, so connections are handled strictly one after another; a
        // script's delays hold back the next accept.
        if (fd >= 0)
            Serve(fd);
    }
}

void RawServer::Serve(int fd) {
    std::string request;
    const bool complete = ReadRequest(fd, request);
    {
        std::lock_guard lock(m_mutex);
        // An incomplete request is recorded too, with whatever bytes arrived, so a test can see a
        // request that was only partly sent.
        m_requests.push_back(request);
    }
    m_changed.notify_all();
    if (complete) {
        for (const Piece& piece : m_script.pieces) {
            // Sleep fails on stop and WriteAll fails on stop or a send error; either way the
            // remaining pieces are dropped.
            if (!Sleep(piece.delay) || !WriteAll(fd, piece.bytes))
                break;
        }
    }
    if (m_script.holdOpen) {
        m_heldOpen.push_back(fd);
    } else {
        // Shutting down the write side sends end-of-stream, so a client reading until close sees
        // where the answer ends.
        shutdown(fd, SHUT_WR);
        close(fd);
    }
}

bool RawServer::WaitReadable(int fd, int timeoutMs) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    // True only when the socket has an event and stop is not signalled. A hang-up also counts
    // here, and the following read then returns 0.
    return poll(fds, 2, timeoutMs) > 0 && fds[1].revents == 0 && fds[0].revents != 0;
}

// Reads the head and, when it announces one, a body of Content-Length bytes.
bool RawServer::ReadRequest(int fd, std::string& request) {
    // npos means "head not yet complete"; because npos is the largest size_t, the size check below
    // cannot succeed before then.
    size_t wanted = std::string::npos;
    for (;;) {
        if (wanted == std::string::npos) {
            const size_t headEnd = request.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::string head = request.substr(0, headEnd);
                std::transform(head.begin(), head.end(), head.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                size_t length = 0;
                // The head is lower-cased, so any spelling of the header matches. The leading CR
                // LF keeps the match off the request line. The value starts 17 bytes further on,
                // and stoul skips the blank before it. Example: head "POST /
                // HTTP/1.1\r\nContent-Length: 3" gives wanted = headEnd + 4 + 3.
                const size_t at = head.find("\r\ncontent-length:");
                if (at != std::string::npos)
                    length = std::stoul(head.substr(at + 17));
                wanted = headEnd + 4 + length;
            }
        }
        if (request.size() >= wanted)
            return true;
        // Ten seconds without data, or a stop, ends the read as incomplete.
        if (!WaitReadable(fd, 10000))
            return false;
        char buffer[65536];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // 0 means the peer closed before the expected bytes arrived.
        if (n <= 0)
            return false;
        request.append(buffer, static_cast<size_t>(n));
    }
}

bool RawServer::WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (poll(fds, 2, 10000) <= 0 || fds[1].revents != 0)
            return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the test process.
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool RawServer::Sleep(std::chrono::milliseconds delay) {
    if (delay.count() <= 0)
        return true;
    pollfd stop{m_stopPipe[0], POLLIN, 0};
    // poll returns 0 only when the full delay passes; a stop returns 1 and an error returns -1,
    // and both report false.
    return poll(&stop, 1, static_cast<int>(delay.count())) == 0;
}

std::string HttpAnswer(const std::string& status, const std::string& body,
                       const std::vector<std::string>& headerLines) {
    std::string answer = "HTTP/1.1 " + status + "\r\n";
    for (const std::string& line : headerLines)
        answer += line + "\r\n";
    // The length and "Connection: close" always follow the caller's lines. For example, ("200 OK",
    // "ok") gives "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok".
    answer += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    return answer + body;
}

}  // namespace dp::tests
