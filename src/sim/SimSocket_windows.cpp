/*
 * Carries out the same socket calls on Winsock: WSAPoll for waits, send and recv on sockets made
 * non-blocking with ioctlsocket, and a UDP socket connected to itself as the wake signal.
 * OpenSocket starts Winsock before the first socket is made and marks each socket it opens as not
 * inheritable; accepted sockets get the same settings in AcceptConnection. Unlike the POSIX side,
 * WaitFor does not retry an interrupted wait, and sizes are clamped because send and recv take int
 * lengths.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "sim/SimSocket.h"

namespace dp::sim {
namespace {

// Socket holds a SOCKET widened to intptr_t; this narrows it back.
SOCKET Handle(Socket socket) {
    return static_cast<SOCKET>(socket);
}

// Winsock starts once per process and stays up: servers may start and stop
// many times.
void StartWinsock() {
    // A function-local static is initialized only once, even when several threads call this first,
    // so WSAStartup asking for version 2.2 runs a single time.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    // The result is not checked here. If startup failed, the socket call that follows fails, and
    // the caller gets kNoSocket.
    static_cast<void>(started);
}

// A socket of the given kind, non-blocking and not inherited by programs this
// one starts.
SOCKET OpenSocket(int type, int protocol) {
    StartWinsock();
    const SOCKET s = ::socket(AF_INET, type, protocol);
    if (s == INVALID_SOCKET)
        return s;
    u_long one = 1;
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    // FIONBIO with a non-zero value makes the socket non-blocking. If that fails, the socket is
    // closed, because every wait relies on non-blocking calls.
    if (::ioctlsocket(s, FIONBIO, &one) != 0) {
        ::closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    return address;
}

}  // namespace

int WaitFor(Socket wake, Socket socket, unsigned events, int timeoutMs) {
    // WSAPoll uses POLLRDNORM and POLLWRNORM as its event flags and has no POLLRDHUP, so a peer's
    // half-close is seen through the 0 that recv then returns.
    const SHORT wanted = static_cast<SHORT>(((events & kReadable) ? POLLRDNORM : 0) |
                                            ((events & kWritable) ? POLLWRNORM : 0));
    WSAPOLLFD fds[2] = {{Handle(wake), POLLRDNORM, 0}, {Handle(socket), wanted, 0}};
    const ULONG count = socket != kNoSocket ? 2 : 1;
    // Unlike poll on POSIX, this is not retried: any error is returned as -1, the same as a wake.
    const int rc = ::WSAPoll(fds, count, timeoutMs);
    if (rc < 0 || (fds[0].revents & POLLRDNORM))
        return -1;
    if (rc == 0)
        return 0;
    const SHORT found = fds[1].revents;
    return ((found & POLLRDNORM) ? kReadable : 0) | ((found & POLLWRNORM) ? kWritable : 0) |
           ((found & (POLLERR | POLLHUP | POLLNVAL)) ? kHangUp : 0);
}

long SendSome(Socket socket, const char* data, size_t size) {
    // send and recv take an int length, so a size above 2^30 (1073741824) bytes is cut to that
    // much. The caller sees a short count and sends the rest in a later call.
    const int chunk = size > 1 << 30 ? 1 << 30 : static_cast<int>(size);
    const int n = ::send(Handle(socket), data, chunk, 0);
    if (n >= 0)
        return n;
    // WSAEWOULDBLOCK is Winsock's form of EAGAIN; no flag is needed against SIGPIPE, since Windows
    // raises no such signal.
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kFailed;
}

long ReceiveSome(Socket socket, char* data, size_t size) {
    const int chunk = size > 1 << 30 ? 1 << 30 : static_cast<int>(size);
    const int n = ::recv(Handle(socket), data, chunk, 0);
    if (n >= 0)
        return n;
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kFailed;
}

void CloseSocket(Socket socket) {
    ::closesocket(Handle(socket));
}

void ShutdownSending(Socket socket) {
    ::shutdown(Handle(socket), SD_SEND);
}

void ResetSocket(Socket socket) {
    // A zero linger time makes closesocket abort the connection with a RST instead of a graceful
    // close.
    linger hard{1, 0};
    ::setsockopt(Handle(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard),
                 sizeof hard);
    ::closesocket(Handle(socket));
}

Socket ListenOnLoopback(int port, int& boundPort) {
    const SOCKET s = OpenSocket(SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return kNoSocket;
    // No other program may take the port while it is in use here.
    const BOOL one = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one),
                 sizeof one);
    sockaddr_in address = Loopback(port);
    int length = sizeof address;
    // With port 0 the system picks the port, and getsockname reads it back into address; any
    // failing step closes the socket.
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s, 128) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(s);
        return kNoSocket;
    }
    boundPort = ntohs(address.sin_port);
    return static_cast<Socket>(s);
}

Socket BindOnLoopback(int& boundPort) {
    const SOCKET s = OpenSocket(SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return kNoSocket;
    // The port 0 bind takes a free port that is never listened on, so connections to it are
    // refused while this socket is open.
    sockaddr_in address = Loopback(0);
    int length = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(s);
        return kNoSocket;
    }
    boundPort = ntohs(address.sin_port);
    return static_cast<Socket>(s);
}

Socket AcceptConnection(Socket listener, int& peerPort, bool& outOfResources) {
    sockaddr_in peer{};
    int length = sizeof peer;
    // Plain accept does not apply OpenSocket's settings, so non-blocking mode, no inheritance and
    // TCP_NODELAY are set on the new socket below.
    const SOCKET s = ::accept(Handle(listener), reinterpret_cast<sockaddr*>(&peer), &length);
    if (s == INVALID_SOCKET) {
        const int error = ::WSAGetLastError();
        // Only WSAEMFILE and WSAENOBUFS count as recoverable; WSAEWOULDBLOCK, when no connection
        // is waiting, reports false.
        outOfResources = error == WSAEMFILE || error == WSAENOBUFS;
        return kNoSocket;
    }
    u_long nonBlocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonBlocking);
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    const BOOL one = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    peerPort = ntohs(peer.sin_port);
    return static_cast<Socket>(s);
}

// Windows has no eventfd: a UDP socket on the loopback, connected to itself,
// becomes readable once it sends itself one datagram, which nobody reads.
Socket OpenWakeSocket() {
    const SOCKET s = OpenSocket(SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET)
        return kNoSocket;
    sockaddr_in address = Loopback(0);
    int length = sizeof address;
    // The socket binds to port 0, reads the chosen port back and connects to that same address, so
    // what it sends lands in its own receive queue.
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::closesocket(s);
        return kNoSocket;
    }
    return static_cast<Socket>(s);
}

void Wake(Socket wake) {
    // Each Wake queues one more one-byte datagram. Nothing reads them, so POLLRDNORM stays set on
    // the wake socket for every later WaitFor.
    const char byte = 1;
    ::send(Handle(wake), &byte, 1, 0);
}

}  // namespace dp::sim
