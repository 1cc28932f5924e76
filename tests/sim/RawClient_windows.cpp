/*
 * Runs the same exchange as the POSIX client, using Winsock. Winsock is started once per process,
 * then the request is written over a loopback TCP connection and read until close, error or
 * time-out. After that the bytes are split into head, body and status.
 */
#include <winsock2.h>

#include "RawClient.h"

namespace dp::tests {

namespace {

// Winsock wants starting once per process; it stays up until the end.
bool WinsockStarted() {
    // A function-local static is initialised only once, even with concurrent callers. If the start
    // fails, that is remembered, and every later `Exchange` returns an unconnected reply.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

}  // namespace

RawReply Exchange(int port, const std::string& request, int timeoutMs) {
    RawReply reply;
    if (!WinsockStarted())
        return reply;
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET)
        return reply;
    // Winsock takes the time-out as a DWORD count of milliseconds, where POSIX takes a timeval.
    const DWORD timeout = static_cast<DWORD>(timeoutMs);
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                 sizeof timeout);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout),
                 sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::closesocket(socket);
        return reply;
    }
    reply.connected = true;
    size_t sent = 0;
    while (sent < request.size()) {
        // Winsock's length parameter is an int, hence the cast of the remaining byte count.
        const int n =
            ::send(socket, request.data() + sent, static_cast<int>(request.size() - sent), 0);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    char chunk[65536];
    for (;;) {
        const int n = ::recv(socket, chunk, sizeof chunk, 0);
        if (n > 0) {
            reply.bytes.append(chunk, static_cast<size_t>(n));
            continue;
        }
        // A failed `recv` returns -1 and its cause comes from `WSAGetLastError`. A return of 0 is
        // a close and leaves both flags false.
        if (n < 0) {
            const int error = WSAGetLastError();
            // Both flags come from one error code, so at most one of them is true. Any other error
            // leaves both false.
            reply.timedOut = error == WSAETIMEDOUT;
            reply.reset = error == WSAECONNRESET;
        }
        break;
    }
    ::closesocket(socket);
    // Parses whatever arrived, even after a time-out or reset.
    SplitReply(reply);
    return reply;
}

}  // namespace dp::tests
