/*
 * Builds raw HTTP request text, percent-encodes bytes, and splits received bytes into the status,
 * head, body and Content-Length that the tests check. `Exchange` fills the reply's bytes on each
 * platform and calls `SplitReply`.
 */
#include "RawClient.h"

#include <cstdio>
#include <cstdlib>

namespace dp::tests {

void SplitReply(RawReply& reply) {
    // Splits at the first blank line. Without one, head and body stay empty and status keeps 0, as
    // happens when nothing arrived.
    const size_t headEnd = reply.bytes.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
        reply.head = reply.bytes.substr(0, headEnd);
        reply.body = reply.bytes.substr(headEnd + 4);
        // `%*s` skips the version token, so "HTTP/1.1 404 Not Found" yields 404. A head that does
        // not match leaves status unchanged.
        std::sscanf(reply.head.c_str(), "HTTP/%*s %d", &reply.status);
    }
}

std::string Get(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

std::string Post(const std::string& target, const std::string& body) {
    return "POST " + target +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string PercentEncodeAll(const std::string& bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += '%';
        // High nibble first, then low, so byte 0xC4 becomes "%C4". Even plain ASCII is encoded, so
        // "a" becomes "%61".
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

long ContentLength(const std::string& head) {
    const size_t pos = head.find("Content-Length: ");
    // 16 is the length of "Content-Length: ". The search is case-sensitive, so a lower-case header
    // name gives -1.
    return pos == std::string::npos ? -1 : std::strtol(head.c_str() + pos + 16, nullptr, 10);
}

}  // namespace dp::tests
