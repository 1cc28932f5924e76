/*
 * Runs one request over a fresh loopback TCP connection on POSIX. It writes the whole request,
 * reads until the peer closes, an error occurs or the time-out passes, then hands the bytes to
 * `SplitReply`. A failed socket or connect returns a reply with connected false and nothing else
 * set.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "RawClient.h"

namespace dp::tests {

RawReply Exchange(int port, const std::string& request, int timeoutMs) {
    RawReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return reply;
    }
    // Turns milliseconds into a timeval, so 1500 becomes {1, 500000}. With the receive time-out
    // set, a silent server ends `recv` with EAGAIN instead of blocking forever.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return reply;
    }
    reply.connected = true;
    size_t sent = 0;
    while (sent < request.size()) {
        // `MSG_NOSIGNAL` makes a write to an already closed peer fail with an error rather than
        // raise SIGPIPE in the test process. A failed write stops sending, but whatever the server
        // sent is still read.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        sent += static_cast<size_t>(n);
    }
    char chunk[65536];
    for (;;) {
        // A return of 0 is an orderly close; it falls through to the break with neither flag set.
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            reply.bytes.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            reply.timedOut = true;
        } else if (n < 0 && errno == ECONNRESET) {
            reply.reset = true;
        }
        break;
    }
    ::close(fd);
    // Also runs after a time-out or reset, so a partial answer still gets its head and status
    // parsed.
    SplitReply(reply);
    return reply;
}

}  // namespace dp::tests
