/*
 * Carries out the socket calls of SimSocket.h with POSIX and Linux calls: poll for every wait,
 * send and recv that retry when a signal interrupts them, and an eventfd as the wake socket. The
 * listening socket, each accepted socket and the eventfd are close-on-exec and non-blocking. A
 * caller first waits with WaitFor, then calls SendSome or ReceiveSome, and neither of those
 * blocks.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "sim/SimSocket.h"

namespace dp::sim {
namespace {

// Socket is an intptr_t so that one type also fits Windows handles; here it holds a plain
// descriptor, which is narrowed back to int.
int Fd(Socket socket) {
    return static_cast<int>(socket);
}

}  // namespace

int WaitFor(Socket wake, Socket socket, unsigned events, int timeoutMs) {
    // POLLRDHUP with POLLIN reports a peer that shut down its sending side even when no data is
    // pending, so such a client is reported as kHangUp.
    const short wanted = static_cast<short>(((events & kReadable) ? POLLIN | POLLRDHUP : 0) |
                                            ((events & kWritable) ? POLLOUT : 0));
    // The wake descriptor is always entry 0. When socket is kNoSocket, only that entry is given to
    // poll (count 1), so fds[1] is never examined.
    pollfd fds[2] = {{Fd(wake), POLLIN, 0}, {Fd(socket), wanted, 0}};
    const nfds_t count = socket != kNoSocket ? 2 : 1;
    for (;;) {
        const int rc = ::poll(fds, count, timeoutMs);
        // An interrupted poll restarts with the full timeoutMs, so a wait interrupted by signals
        // can last longer than timeoutMs in total.
        if (rc < 0 && errno == EINTR)
            continue;
        // Wake is checked before the socket's events: once the server stops, -1 is returned even
        // if the socket is ready at the same time.
        if (rc < 0 || (fds[0].revents & POLLIN))
            return -1;
        if (rc == 0)
            return 0;
        const short found = fds[1].revents;
        // Several flags can come back together: a reset peer with unread data gives POLLIN and
        // POLLERR, returned as kReadable|kHangUp, so the caller can still read what arrived.
        return ((found & POLLIN) ? kReadable : 0) | ((found & POLLOUT) ? kWritable : 0) |
               ((found & (POLLERR | POLLHUP | POLLRDHUP | POLLNVAL)) ? kHangUp : 0);
    }
}

long SendSome(Socket socket, const char* data, size_t size) {
    for (;;) {
        // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE failure, returned as kFailed,
        // instead of raising SIGPIPE. MSG_DONTWAIT keeps the call from waiting even on a blocking
        // socket.
        const ssize_t n = ::send(Fd(socket), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? kWouldBlock : kFailed;
    }
}

long ReceiveSome(Socket socket, char* data, size_t size) {
    for (;;) {
        // A result of 0 is passed through unchanged as the end of the stream; only negative
        // results are mapped to kWouldBlock or kFailed.
        const ssize_t n = ::recv(Fd(socket), data, size, MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? kWouldBlock : kFailed;
    }
}

void CloseSocket(Socket socket) {
    ::close(Fd(socket));
}

void ShutdownSending(Socket socket) {
    ::shutdown(Fd(socket), SHUT_WR);
}

void ResetSocket(Socket socket) {
    // Linger on with a zero time makes close discard any unsent data and send a RST instead of a
    // FIN.
    linger hard{1, 0};
    ::setsockopt(Fd(socket), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(Fd(socket));
}

Socket ListenOnLoopback(int port, int& boundPort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return kNoSocket;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    // When port is 0, getsockname reads back the port the system chose. Any failing step closes
    // the descriptor before kNoSocket is returned.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 128) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return kNoSocket;
    }
    boundPort = ntohs(address.sin_port);
    return fd;
}

Socket BindOnLoopback(int& boundPort) {
    // The bind is not followed by a listen, so the port stays taken while connection attempts to
    // it are refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kNoSocket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return kNoSocket;
    }
    boundPort = ntohs(address.sin_port);
    return fd;
}

Socket AcceptConnection(Socket listener, int& peerPort, bool& outOfResources) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    // accept4 applies close-on-exec and non-blocking mode to the new socket in the same call.
    const int fd = ::accept4(Fd(listener), reinterpret_cast<sockaddr*>(&peer), &length,
                             SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        // outOfResources is assigned on every failure, so a plain EAGAIN, when no connection is
        // waiting, reports false.
        outOfResources = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
        return kNoSocket;
    }
    // TCP_NODELAY sends each small write at once, so scripted pieces and trickles reach the client
    // with their own timing instead of being merged.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    peerPort = ntohs(peer.sin_port);
    return fd;
}

Socket OpenWakeSocket() {
    // The eventfd counter starts at 0 and is never read, so after one Wake it stays non-zero and
    // POLLIN holds for every later WaitFor.
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd < 0 ? kNoSocket : fd;
}

void Wake(Socket wake) {
    const uint64_t one = 1;
    // Each call adds 1 to the counter, so repeated Wakes leave the socket readable.
    [[maybe_unused]] const ssize_t written = ::write(Fd(wake), &one, sizeof one);
}

}  // namespace dp::sim
