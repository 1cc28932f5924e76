// Requests per second of WebRequest against a local cpp-httplib server on
// loopback, beside libcurl's simplest loops on the same server in the same run.
#include "net/ReadUrl.h"
#include "net/WebRequest.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// One server for the whole run: "/page?size=N" answers N bytes.
class BenchServer {
  public:
    BenchServer() {
        m_server.Get("/page", [](const httplib::Request& request, httplib::Response& response) {
            const size_t size = std::stoul(request.get_param_value("size"));
            response.set_content(std::string(size, 'x'), "text/html");
        });
        // Without it, a kept connection waits for the client's delayed ACK
        // between the server's header and body writes (about 40 ms a request).
        m_server.set_tcp_nodelay(true);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        for (int i = 0; i < 5000 && !m_server.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~BenchServer() {
        m_server.stop();
        m_thread.join();
    }
    std::string Url(int64_t size) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/page?size=" + std::to_string(size);
    }

  private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

BenchServer& Server() {
    static BenchServer server;
    return server;
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void Finish(benchmark::State& state, int64_t failures) {
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["failures"] = static_cast<double>(failures);
}

// As the tool makes its requests: a new handle (and connection) per call.
void BM_WebRequest(benchmark::State& state) {
    const std::string url = Server().Url(state.range(0));
    int64_t failures = 0;
    for (auto _ : state) {
        const std::string body = dp::WebRequest(url);
        failures += body.size() != static_cast<size_t>(state.range(0));
        benchmark::DoNotOptimize(body.data());
    }
    Finish(state, failures);
}

// One RequestHandle for every call: the connection is kept.
void BM_WebRequestSharedHandle(benchmark::State& state) {
    const std::string url = Server().Url(state.range(0));
    dp::RequestHandle handle;
    dp::WebRequestOptions options;
    options.requestObject = &handle;
    int64_t failures = 0;
    for (auto _ : state) {
        const std::string body = dp::WebRequest(url, options);
        failures += body.size() != static_cast<size_t>(state.range(0));
        benchmark::DoNotOptimize(body.data());
    }
    Finish(state, failures);
}

void BM_ReadUrl(benchmark::State& state) {
    const std::string url = Server().Url(state.range(0));
    int64_t failures = 0;
    for (auto _ : state) {
        const std::string body = dp::ReadUrl(url);
        failures += body.size() != static_cast<size_t>(state.range(0));
        benchmark::DoNotOptimize(body.data());
    }
    Finish(state, failures);
}

// libcurl's simplest loop: curl_easy_init, perform, cleanup for every request.
void BM_CurlEasyPerCall(benchmark::State& state) {
    const std::string url = Server().Url(state.range(0));
    int64_t failures = 0;
    for (auto _ : state) {
        std::string body;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        failures += curl_easy_perform(easy) != CURLE_OK;
        curl_easy_cleanup(easy);
        benchmark::DoNotOptimize(body.data());
    }
    Finish(state, failures);
}

// One easy handle for every request: curl keeps the connection.
void BM_CurlEasyReused(benchmark::State& state) {
    const std::string url = Server().Url(state.range(0));
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    int64_t failures = 0;
    for (auto _ : state) {
        std::string body;
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        failures += curl_easy_perform(easy) != CURLE_OK;
        benchmark::DoNotOptimize(body.data());
    }
    curl_easy_cleanup(easy);
    Finish(state, failures);
}

// 2 KB: a lookup service answer; 400 KB: a search page.
BENCHMARK(BM_WebRequest)->Arg(2 << 10)->Arg(400 << 10)->UseRealTime();
BENCHMARK(BM_CurlEasyPerCall)->Arg(2 << 10)->Arg(400 << 10)->UseRealTime();
BENCHMARK(BM_WebRequestSharedHandle)->Arg(2 << 10)->Arg(400 << 10)->UseRealTime();
BENCHMARK(BM_CurlEasyReused)->Arg(2 << 10)->Arg(400 << 10)->UseRealTime();
BENCHMARK(BM_ReadUrl)->Arg(2 << 10)->Arg(400 << 10)->UseRealTime();

}  // namespace
