#pragma once
// A bare HTTP server on 127.0.0.1 for hostile answers that the simulated
// marketplace cannot give: the handler writes whatever bytes it likes, as
// slowly as it likes, on one thread per connection. Every wait checks for
// the server's stop, so no connection outlives it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace dp::tests {

class RawServer {
  public:
    class Connection {
      public:
        Connection(int fd, const std::atomic<bool>& stopping) : m_fd(fd), m_stopping(stopping) {}
        // The request line and headers as received.
        const std::string& Request() const { return m_request; }
        // False once the client has gone or the server stops.
        bool Send(std::string_view data) {
            // Non-blocking sends: a partial write trims the view and loops, and a full buffer
            // waits at most 50 ms in poll, so the stop flag is rechecked at least that often.
            while (!data.empty()) {
                if (m_stopping.load())
                    return false;
                const ssize_t n =
                    ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    data.remove_prefix(static_cast<size_t>(n));
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                    pollfd p{m_fd, POLLOUT, 0};
                    ::poll(&p, 1, 50);
                    // Hang-up or error on the socket means the client has gone; any other send
                    // error, or a zero-byte send, also ends with false below.
                    if (p.revents & (POLLERR | POLLHUP))
                        return false;
                    continue;
                }
                return false;
            }
            return true;
        }
        // Sleeps, but not past the server's stop; false when stopping.
        bool Pause(std::chrono::milliseconds ms) {
            const auto end = std::chrono::steady_clock::now() + ms;
            // Sleeps in 5 ms steps, so a stop cuts the pause short within about 5 ms.
            while (std::chrono::steady_clock::now() < end) {
                if (m_stopping.load())
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return !m_stopping.load();
        }
        bool ReadRequest() {
            char chunk[4096];
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // Reads until the blank line that ends the head. It gives up after 10 s, on stop, or
            // once more than 1 MiB (1,048,576 bytes) has arrived. Whole chunks are appended, so
            // body bytes sent with the head stay in m_request.
            while (m_request.find("\r\n\r\n") == std::string::npos) {
                if (m_stopping.load() || std::chrono::steady_clock::now() > end ||
                    m_request.size() > (1u << 20))
                    return false;
                pollfd p{m_fd, POLLIN, 0};
                // The 50 ms poll timeout lets the stop flag and the deadline be rechecked; a recv
                // error below just loops again.
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
                if (n == 0)
                    return false;
                if (n > 0)
                    m_request.append(chunk, static_cast<size_t>(n));
            }
            return true;
        }

      private:
        int m_fd;
        const std::atomic<bool>& m_stopping;
        std::string m_request;
    };
    using Handler = std::function<void(Connection&)>;

    explicit RawServer(Handler handler) : m_handler(std::move(handler)) {
        m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose; getsockname reads it back. If bind, listen or getsockname
        // fails, m_port stays 0.
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_listenFd, 64) == 0 &&
            ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
        m_acceptor = std::thread([this] { Accept(); });
    }
    ~RawServer() {
        // The acceptor is joined before the swap, so no connection thread can be added after the
        // vector is taken.
        m_stopping = true;
        m_acceptor.join();
        std::vector<std::thread> connections;
        {
            std::lock_guard lock(m_mutex);
            connections.swap(m_connections);
        }
        for (std::thread& t : connections)
            t.join();
        ::close(m_listenFd);
    }
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    int Port() const { return m_port; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // Counts only connections whose request head was read in full.
    int Requests() const { return m_requests.load(); }

    // A response head with the given status line and header lines.
    static std::string Head(size_t contentLength, const std::string& extraHeaders = {}) {
        // extraHeaders must end each line with \r\n, because the final \r\n here is what forms the
        // blank line. Example: Head(5, "X: y\r\n") ends "Connection: close\r\nX: y\r\n\r\n".
        return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=GBK\r\nContent-Length: " +
               std::to_string(contentLength) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n";
    }

  private:
    void Accept() {
        while (!m_stopping.load()) {
            pollfd p{m_listenFd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // Guards m_connections against the destructor's swap.
            std::lock_guard lock(m_mutex);
            m_connections.emplace_back([this, fd] {
                Connection connection(fd, m_stopping);
                if (connection.ReadRequest()) {
                    ++m_requests;
                    m_handler(connection);
                }
                ::shutdown(fd, SHUT_WR);
                // Let the client read the rest before the socket goes.
                char drain[4096];
                // Up to 20 polls of 50 ms, about 1 s, ending early when the client closes (recv
                // returns 0) or errors, or when the server stops.
                for (int i = 0; i < 20 && !m_stopping.load(); ++i) {
                    pollfd q{fd, POLLIN, 0};
                    if (::poll(&q, 1, 50) > 0 && ::recv(fd, drain, sizeof drain, MSG_DONTWAIT) <= 0)
                        break;
                }
                ::close(fd);
            });
        }
    }

    Handler m_handler;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_requests{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_connections;
};

}  // namespace dp::tests
