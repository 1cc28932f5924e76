#pragma once
// Shared pieces of the client tests: time-out scaling that always resets, a
// port that refuses connections, and request-text helpers.
#include "net/WebRequest.h"
#include "support/NetTesting.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>

namespace dp::tests {

// Resets every process-wide switch of the client after each test.
class NetTest : public testing::Test {
  protected:
    void TearDown() override {
        net_testing::SetSecondLength(std::chrono::seconds(1));
        net_testing::SetPhaseObserver(nullptr);
    }
};

// A bound port with no listener: connecting to it is refused.
class RefusingPort {
  public:
    RefusingPort() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), length);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~RefusingPort() { close(m_fd); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

  private:
    int m_fd = -1;
    int m_port = 0;
};

inline std::atomic<long> g_lastPhaseMs{0};
inline void RecordPhase(long phaseMs) {
    g_lastPhaseMs.store(phaseMs);
}

inline long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// The head of a captured request (up to, not including, the empty line).
inline std::string Head(const std::string& request) {
    return request.substr(0, request.find("\r\n\r\n"));
}

}  // namespace dp::tests
