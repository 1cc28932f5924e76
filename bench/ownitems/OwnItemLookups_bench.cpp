// The lookups of 200 own items beside the lookups of 200 collected rows, on
// the simulated marketplace on 127.0.0.1: each a lookup-only press on a
// runner of its own, as the own items' page and a press's hand-over run them,
// from the start to the completion. Arg: the marketplace's latency per
// request in milliseconds.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "net/Endpoints.h"
#include "net/LoginCookie.h"
#include "plan/OwnItemRows.h"
#include "press/PressRunner.h"
#include "sim/SimMarketplace.h"
#include "table/ItemTable.h"
#include "text/Cp936.h"

namespace {

constexpr int kItems = 200;

// Waits for the runner's work to complete.
class Completion final : public dp::PressListener {
  public:
    void StateChanged(dp::PressState state) override {
        std::lock_guard lock(m_mutex);
        m_finished = state == dp::PressState::Finished;
        m_changed.notify_all();
    }
    void Wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_finished; });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_finished = false;
};

// The marketplace with every endpoint `latencyMs` slow, a runner on a table
// of its own, and what each side looks up.
struct Rig {
    dp::sim::SimMarketplace sim;
    dp::Endpoints endpoints;
    dp::ItemTable table;
    std::unique_ptr<dp::LoginCookie> cookie;
    std::unique_ptr<dp::PressRunner> runner;
    Completion completion;

    explicit Rig(int latencyMs) {
        sim.Start();
        for (auto e : {dp::sim::Endpoint::Search, dp::sim::Endpoint::ServiceA,
                       dp::sim::Endpoint::ServiceB, dp::sim::Endpoint::ItemPage})
            sim.SetLatencyMs(e, latencyMs);
        endpoints.searchHost = endpoints.serviceAHost = endpoints.serviceBHost = sim.BaseUrl();
        cookie = std::make_unique<dp::LoginCookie>(endpoints.searchHost);
        runner = std::make_unique<dp::PressRunner>(table, endpoints, *cookie);
        runner->AddListener(&completion);
    }
    ~Rig() {
        runner->Close();
        sim.Stop();
    }
    // Looks up `rows` and waits for the completion; the lookups that found a time.
    int LookUp(const std::vector<dp::RowId>& rows) {
        runner->LookUp(rows);
        completion.Wait();
        int found = 0;
        table.ReadRows([&found](dp::RowId, const dp::ItemRow& row, const dp::RowOrigin&) {
            found += row[dp::kColDelist].empty() ? 0 : 1;
        });
        return found;
    }
};

// The seller's own items: ids as pasted, no title.
std::vector<dp::OwnItem> OwnItems() {
    std::vector<dp::OwnItem> items;
    for (int i = 0; i < kItems; ++i)
        items.push_back({std::to_string(620000000001LL + i), {}, {}});
    return items;
}

// Rows as the search pages wrote them: the marketplace's first 200 items
// of a few keywords, with their own addresses and no delisting time yet.
std::vector<dp::ItemRow> CollectedRows(const dp::sim::SimMarketplace& sim) {
    std::vector<dp::ItemRow> rows;
    for (int k = 0; rows.size() < kItems; ++k) {
        for (const dp::sim::SimItem& item :
             sim.SearchItems(std::string("连衣裙") + std::to_string(k), 1, 1, 0)) {
            if (rows.size() == kItems)
                break;
            rows.push_back({std::to_string(rows.size() + 1), "1", item.title, item.price,
                            item.count, item.seller, "", item.address, item.id});
        }
    }
    return rows;
}

void BM_OwnItemLookups(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)));
    const std::vector<dp::OwnItem> items = OwnItems();
    int found = 0;
    for (auto _ : state) {
        // The page's Start: the items become rows of their own table, then
        // the lookup-only press.
        found = rig.LookUp(dp::PutOwnItemRows(rig.table, items, rig.endpoints.searchHost));
    }
    if (found != kItems)
        state.SkipWithError("not every own item got a time");
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_CollectedRowLookups(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)));
    const std::vector<dp::ItemRow> collected = CollectedRows(rig.sim);
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The rows as the page jobs left them; the hand-over comes next.
        rig.table.DeleteAllRows();
        const std::vector<dp::RowId> rows = rig.table.AppendEmptyRows(kItems);
        for (int i = 0; i < kItems; ++i) {
            for (int c = 0; c < dp::kItemColumnCount; ++c)
                rig.table.SetCellById(rows[static_cast<size_t>(i)], c,
                                      collected[static_cast<size_t>(i)][static_cast<size_t>(c)]);
        }
        state.ResumeTiming();
        found = rig.LookUp(rows);
    }
    if (found != kItems)
        state.SkipWithError("not every collected row got a time");
    state.SetItemsProcessed(state.iterations() * kItems);
}

BENCHMARK(BM_OwnItemLookups)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CollectedRowLookups)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
