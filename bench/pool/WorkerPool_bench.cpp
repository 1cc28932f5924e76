// The pool's overhead per task: empty tasks posted in batches and run to the
// end, with one worker and with the ten the lookup uses.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

#include "pool/WorkerPool.h"

namespace {

struct Counter {
    std::atomic<int> done{0};
};

void BM_PostAndRunEmptyTasks(benchmark::State& state) {
    const auto threads = static_cast<int16_t>(state.range(0));
    const int batch = static_cast<int>(state.range(1));
    auto counter = std::make_shared<Counter>();
    dp::WorkerPool pool;
    pool.Create(
        [counter](int32_t, int32_t) {
            counter->done.fetch_add(1, std::memory_order_release);
            counter->done.notify_one();
        },
        threads);
    int target = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            pool.Post(i, 0);
        }
        target += batch;
        for (int seen = counter->done.load(); seen < target; seen = counter->done.load()) {
            counter->done.wait(seen);
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["live"] = pool.LiveCount();
}
BENCHMARK(BM_PostAndRunEmptyTasks)
    ->Args({1, 1})
    ->Args({1, 1000})
    ->Args({10, 1})
    ->Args({10, 1000})
    ->UseRealTime();

// Posting alone, the cost a caller pays per row it queues (paused pool).
void BM_PostOnly(benchmark::State& state) {
    dp::WorkerPool pool;
    pool.Create([](int32_t, int32_t) {}, 10);
    pool.Pause();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pool.Post(1, 2));
    }
    pool.Stop();
}
BENCHMARK(BM_PostOnly);

}  // namespace
