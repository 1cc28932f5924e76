#pragma once
// A bare HTTP client on a socket: the test writes the request bytes itself and
// sees exactly what the server does with the connection.
#include <string>

namespace dp::tests {

struct RawReply {
    bool connected = false;
    bool reset = false;     // the server reset the connection
    bool timedOut = false;  // nothing more arrived within the time-out
    std::string bytes;      // everything received
    int status = 0;
    std::string head;  // status line and header lines
    std::string body;
};

// The socket's part is the platform's (RawClient_posix.cpp, _windows.cpp).
RawReply Exchange(int port, const std::string& request, int timeoutMs = 10000);
// Fills head, body and status from the bytes received.
void SplitReply(RawReply& reply);

std::string Get(const std::string& target);  // an HTTP/1.1 GET with Connection: close
std::string Post(const std::string& target, const std::string& body);

// Every byte as %XX, the way the collector encodes its keyword.
std::string PercentEncodeAll(const std::string& bytes);

// The Content-Length header's value, or -1.
long ContentLength(const std::string& head);

}  // namespace dp::tests
