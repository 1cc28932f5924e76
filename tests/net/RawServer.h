#pragma once
// A bare HTTP server on 127.0.0.1 for the client tests: it captures each
// request's bytes exactly as they arrived and answers with a scripted run of
// byte pieces, so header order, silent servers, trickling and broken answers
// can all be staged.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dp::tests {

class RawServer {
  public:
    struct Piece {
        std::chrono::milliseconds delay{0};  // before the bytes are written
        std::string bytes;
    };
    struct Script {
        std::vector<Piece> pieces;
        bool holdOpen = false;  // after the pieces: keep the connection, say nothing
    };

    explicit RawServer(Script script);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    // Answers every request with the given bytes, then closes.
    static Script Answer(std::string bytes);
    // Reads the request and never answers.
    static Script Silent();

    int Port() const { return m_port; }
    std::string Url(const std::string& path = "/") const;
    // Requests captured so far (head and body), one per connection.
    std::vector<std::string> Requests() const;
    // Waits until n requests have arrived; false after the limit.
    bool WaitForRequests(size_t n,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  private:
    void Run();
    void Serve(int fd);
    bool ReadRequest(int fd, std::string& request);
    bool WaitReadable(int fd, int timeoutMs);
    bool WriteAll(int fd, const std::string& bytes);
    bool Sleep(std::chrono::milliseconds delay);

    Script m_script;
    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1};
    int m_port = 0;
    std::vector<int> m_heldOpen;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// A complete HTTP/1.1 answer with a Content-Length and "Connection: close".
std::string HttpAnswer(const std::string& status, const std::string& body,
                       const std::vector<std::string>& headerLines = {});

}  // namespace dp::tests
