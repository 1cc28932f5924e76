#pragma once
// The few socket calls the simulated marketplace makes, on one side per
// platform (SimSocket_posix.cpp, SimSocket_windows.cpp). Every socket is
// non-blocking; waiting is done by WaitFor alone.
#include <cstddef>
#include <cstdint>

namespace dp::sim {

// A socket: a descriptor here, a SOCKET on Windows.
using Socket = std::intptr_t;
constexpr Socket kNoSocket = -1;

// What WaitFor waits for, and what it found.
constexpr unsigned kReadable = 1;
constexpr unsigned kWritable = 2;
constexpr unsigned kHangUp = 4;  // the peer closed or reset, or the socket failed

// Waits until `socket` has one of `events`, or only for `wake` when socket
// is kNoSocket. Returns the events found, 0 on time-out (timeoutMs < 0 waits
// for ever), -1 once `wake` is readable or the wait fails.
int WaitFor(Socket wake, Socket socket, unsigned events, int timeoutMs);

// Results of SendSome and ReceiveSome besides a count of bytes.
constexpr long kWouldBlock = -2;
constexpr long kFailed = -1;
// Bytes sent (> 0), kWouldBlock or kFailed. Never raises a signal.
long SendSome(Socket socket, const char* data, size_t size);
// Bytes read (> 0), 0 at the end, kWouldBlock or kFailed.
long ReceiveSome(Socket socket, char* data, size_t size);

void CloseSocket(Socket socket);
void ShutdownSending(Socket socket);
// Closes with a reset instead of a clean end.
void ResetSocket(Socket socket);

// A listening socket on 127.0.0.1 (port 0: any free one); kNoSocket on
// failure. boundPort receives the port.
Socket ListenOnLoopback(int port, int& boundPort);
// A socket bound to a port on 127.0.0.1 that it does not listen on: while it
// is open, a connection to that port is refused. For tests of refusals.
Socket BindOnLoopback(int& boundPort);
// The next waiting connection (kNoSocket when none or on failure), without
// Nagle's delay; outOfResources tells a failure the system may recover from.
Socket AcceptConnection(Socket listener, int& peerPort, bool& outOfResources);

// A socket that becomes readable for good once Wake is called on it: the
// server's stop signal to every wait.
Socket OpenWakeSocket();
void Wake(Socket wake);

}  // namespace dp::sim
