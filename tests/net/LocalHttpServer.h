#pragma once
// A cpp-httplib server on 127.0.0.1 and a free port, run on its own thread
// for as long as the object lives.
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace dp::tests {

class LocalHttpServer {
  public:
    LocalHttpServer() = default;
    ~LocalHttpServer() { Stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return m_server; }

    // Call after the handlers are registered.
    void Start() {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() is lost on a server that is not running yet.
        for (int i = 0; i < 5000 && !m_server.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void Stop() {
        if (!m_thread.joinable())
            return;
        m_server.stop();
        m_thread.join();
    }
    int Port() const { return m_port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

  private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

}  // namespace dp::tests
