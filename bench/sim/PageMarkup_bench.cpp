// Rendering cost of the simulator's pages (a search page is rendered once per
// query and then served from a cache; item pages are rendered per request).
#include <benchmark/benchmark.h>

#include "sim/PageMarkup.h"

namespace {

constexpr int64_t kNow = 1796000000;

void BM_RenderSearchPage(benchmark::State& state) {
    const auto items = dp::sim::MakeItems("kw", 1, 1, 0, 48, "http://127.0.0.1:8080", kNow);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dp::sim::RenderSearchPage(items, false, 360 * 1024, 1));
    }
    state.SetBytesProcessed(state.iterations() * 360 * 1024);
}
BENCHMARK(BM_RenderSearchPage);

void BM_RenderItemPage(benchmark::State& state) {
    const auto item = dp::sim::MakeItem("612345678901", "http://127.0.0.1:8080", kNow);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dp::sim::RenderItemPage(item, true, 150 * 1024, 1));
    }
    state.SetBytesProcessed(state.iterations() * 150 * 1024);
}
BENCHMARK(BM_RenderItemPage);

void BM_MakeItems(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            dp::sim::MakeItems("kw", 1, 1, 0, 48, "http://127.0.0.1:8080", kNow));
    }
}
BENCHMARK(BM_MakeItems);

}  // namespace
