/*
 * Binds a loopback socket to a port the system picks, then serves on one thread. Each connection's
 * request is read up to the blank line ending its headers and ignored; the same 200 answer with
 * the fixed body goes back, then the connection closes. The destructor stops and joins that thread
 * before closing the socket.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 that answers every request with one fixed
// body, for tests that need a page the simulator does not serve.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace dp::tests {

class StaticPageServer {
  public:
    explicit StaticPageServer(std::string body) : m_body(std::move(body)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname then reads which one it chose, for
        // BaseUrl.
        addr.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 16);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // Started last, once m_listen and m_port are set, since Serve reads them.
        m_thread = std::thread([this] { Serve(); });
    }
    ~StaticPageServer() {
        // Serve sees the flag within one 20 ms poll, or after the connection in hand, so join
        // returns soon after.
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    StaticPageServer(const StaticPageServer&) = delete;
    StaticPageServer& operator=(const StaticPageServer&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

  private:
    void Serve() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // A short poll instead of a blocking accept lets the loop notice m_stop.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::string request;
            char buffer[4096];
            // A client that closes or fails early still gets the answer; a request body is never
            // read.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }
            const std::string answer =
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                "Connection: close\r\nContent-Length: " +
                std::to_string(m_body.size()) + "\r\n\r\n" + m_body;
            size_t sent = 0;
            while (sent < answer.size()) {
                const ssize_t n =
                    ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            ::close(fd);
        }
    }

    std::string m_body;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace dp::tests
