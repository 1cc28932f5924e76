// The plan for a shop's own items over a large accumulated table: reading
// the table, the seller's analysis (the competitors without the own items,
// their cells filled), the plan with every row's texts.
#include <benchmark/benchmark.h>

#include "BenchTable.h"
#include "ownitems/SellerAnalysis.h"
#include "plan/DelistPlan.h"
#include "plan/PlanExport.h"

namespace {

using dp::bench::kToday;
using dp::bench::Table;

// Own items with times over the week; a fifth of them also stand among the
// competitors' rows, a twentieth have no time.
std::vector<dp::OwnItem> OwnItems(const dp::ItemTable& table, int n) {
    std::vector<dp::OwnItem> items;
    for (int i = 0; i < n; ++i) {
        dp::OwnItem item;
        item.itemId = i % 5 == 0 ? table.CellById(table.IdAt(i * 7), dp::kColItemId)
                                 : std::to_string(700000000000LL + i);
        item.title = std::string("我的连衣裙 ") + std::to_string(i);
        item.delistText =
            i % 20 == 0
                ? "连接错误！"
                : dp::TimeText(
                      dp::AddDays(dp::MakeDateTime(2025, 12, 16, i % 24, i % 60, 0), i % 7), 1, 0);
        items.push_back(std::move(item));
    }
    return items;
}

void BM_Plan(benchmark::State& state) {
    const Table t(static_cast<int>(state.range(1)));
    const std::vector<dp::OwnItem> own = OwnItems(t.table, static_cast<int>(state.range(0)));
    const dp::DateTime now = dp::MakeDateTime(2025, 12, 16, 10, 0, 0);
    for (auto _ : state) {
        const dp::SlotAnalysis competitors =
            dp::SellerAnalysis(dp::AnalysisRowsOf(t.table), kToday, {}, own);
        const dp::DelistPlan plan = dp::MakeDelistPlan(own, competitors, now);
        size_t bytes = dp::PlanSummaryText(plan).size();
        for (const dp::PlanRow& row : plan.rows)
            for (const std::string& cell : dp::PlanRowCells(row))
                bytes += cell.size();
        benchmark::DoNotOptimize(bytes);
    }
}

// The plan alone, over an analysis made once.
void BM_PlanOnly(benchmark::State& state) {
    const Table t(50000);
    const std::vector<dp::OwnItem> own = OwnItems(t.table, static_cast<int>(state.range(0)));
    const dp::SlotAnalysis competitors =
        dp::SellerAnalysis(dp::AnalysisRowsOf(t.table), kToday, {}, own);
    const dp::DateTime now = dp::MakeDateTime(2025, 12, 16, 10, 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(dp::MakeDelistPlan(own, competitors, now));
}

}  // namespace

BENCHMARK(BM_PlanOnly)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plan)->Args({500, 50000})->Args({2000, 50000})->Unit(benchmark::kMillisecond);
