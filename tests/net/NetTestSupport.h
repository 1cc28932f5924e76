#pragma once
// Shared pieces of the client tests: time-out scaling that always resets, a
// port that refuses connections, and request-text helpers.
#include "net/WebRequest.h"
#include "sim/SimSocket.h"
#include "support/NetTesting.h"

#include <gtest/gtest.h>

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
    RefusingPort() : m_socket(sim::BindOnLoopback(m_port)) {}
    ~RefusingPort() {
        if (m_socket != sim::kNoSocket)
            sim::CloseSocket(m_socket);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

  private:
    int m_port = 0;
    sim::Socket m_socket;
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
