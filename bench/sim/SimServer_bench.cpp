// Requests per second the simulator answers on loopback, one connection per
// request (it closes every connection after its answer), cpp-httplib client.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include "sim/SimMarketplace.h"

namespace {

// Starts one simulator on the first call and hands the same instance to every benchmark, so only
// the first benchmark to run pays for starting it; the function-local static is initialised once
// even if called from several threads.
dp::sim::SimMarketplace& Sim() {
    static dp::sim::SimMarketplace* sim = [] {
        auto* s = new dp::sim::SimMarketplace;  // lives until the process ends
        s->Start();
        return s;
    }();
    return *sim;
}

// Every iteration builds a new client and so opens a new connection, which matches a server that
// closes each connection after its answer. The bytes are the summed response bodies. The first
// failed request, either no result or a status other than 200, ends the benchmark with an error.
void Fetch(benchmark::State& state, const std::string& path, bool post) {
    const int port = Sim().Port();
    size_t bytes = 0;
    for (auto _ : state) {
        httplib::Client client("127.0.0.1", port);
        auto result =
            post ? client.Post(path, "item_id=612345678901", "application/x-www-form-urlencoded")
                 : client.Get(path);
        if (!result || result->status != 200) {
            state.SkipWithError("request failed");
            break;
        }
        bytes += result->body.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_ServeVersionPage(benchmark::State& state) {
    Fetch(state, "/40.html", false);
}
BENCHMARK(BM_ServeVersionPage)->UseRealTime();

void BM_ServeServiceB(benchmark::State& state) {
    // Posted with the fixed form body item_id=612345678901.
    Fetch(state, "/stock_oper/4c2f8e1a6b0d93f5e7a1c4b8d2f06e39", true);
}
BENCHMARK(BM_ServeServiceB)->UseRealTime();

void BM_ServeSearchPageCached(benchmark::State& state) {
    // Each iteration repeats the same query, so only the first request can cause a render. The
    // later requests measure the cached page.
    Fetch(state, "/search?&promote=0&sort=renqi-desc&tab=all&q=%61%62&apassall=1&bcoffset=1&s=0",
          false);
}
BENCHMARK(BM_ServeSearchPageCached)->UseRealTime();

void BM_ServeItemPage(benchmark::State& state) {
    Fetch(state, "/item.htm?id=612345678901", false);
}
BENCHMARK(BM_ServeItemPage)->UseRealTime();

}  // namespace
