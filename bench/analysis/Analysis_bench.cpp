// The analysis page's work on the UI thread for a large accumulated table:
// reading the table, the grid with counts and items, the scores and picks,
// the heat map's colours and every text the page shows (sums, tooltips with
// the best sellers' titles, reasons, the concentration line).
#include <benchmark/benchmark.h>

#include "BenchTable.h"
#include "analysis/HeatScale.h"
#include "analysis/SlotAnalysis.h"
#include "listops/GridExport.h"

namespace {

using dp::bench::kToday;
using dp::bench::Table;

// Everything the page derives from one analysis: each cell's sum text,
// colour, text colour and tooltip (titles read from the table by row
// identity), the reasons and the concentration line.
size_t PageTexts(const dp::SlotAnalysis& a, const std::vector<dp::AnalysisRow>& rows,
                 const dp::ItemTable& table) {
    const auto titleOf = [&table](dp::RowId id) { return table.CellById(id, dp::kColTitle); };
    size_t bytes = 0;
    for (int j = 1; j <= dp::kGridDays; ++j) {
        for (int h = 0; h < dp::kGridHours; ++h) {
            const dp::SlotCell& cell = a.cells[j - 1][h];
            const dp::Rgb colour = cell.counted
                                       ? dp::HeatColour(dp::HeatPosition(cell.sum, a.maxSum))
                                       : dp::EmptyCellColour();
            benchmark::DoNotOptimize(dp::TextColourOn(colour));
            benchmark::DoNotOptimize(dp::PickRank(a, j, h));
            bytes += dp::SumText(cell).size() + dp::CellToolTip(a, rows, j, h, titleOf).size();
        }
    }
    for (const dp::Recommendation& pick : a.picks)
        bytes += dp::RecommendationText(a, pick).size();
    bytes += dp::ConcentrationText(a).size();
    return bytes;
}

// Reading the table once for a build: only the cells the analysis needs.
void BM_AnalysisRowsOf(benchmark::State& state) {
    const Table t(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(dp::AnalysisRowsOf(t.table));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// For comparison: a copy of every cell and origin of every row.
void BM_TableRows(benchmark::State& state) {
    const Table t(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(t.table.Rows());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AnalyseSlots(benchmark::State& state) {
    const Table t(static_cast<int>(state.range(0)));
    const std::vector<dp::AnalysisRow> rows = dp::AnalysisRowsOf(t.table);
    for (auto _ : state)
        benchmark::DoNotOptimize(dp::AnalyseSlots(rows, kToday));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// What the page computes from rows already read: the analysis and its texts
// (a change of k, of the once-only box or of the profile).
void BM_PageRecompute(benchmark::State& state) {
    const Table t(static_cast<int>(state.range(0)));
    const std::vector<dp::AnalysisRow> rows = dp::AnalysisRowsOf(t.table);
    for (auto _ : state) {
        const dp::SlotAnalysis a = dp::AnalyseSlots(rows, kToday);
        benchmark::DoNotOptimize(PageTexts(a, rows, t.table));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A whole build as the page does it on opening: the table read, the analysis
// and its texts.
void BM_PageBuild(benchmark::State& state) {
    const Table t(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::vector<dp::AnalysisRow> rows = dp::AnalysisRowsOf(t.table);
        const dp::SlotAnalysis a = dp::AnalyseSlots(rows, kToday);
        benchmark::DoNotOptimize(PageTexts(a, rows, t.table));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GridCsv(benchmark::State& state) {
    const Table t(static_cast<int>(state.range(0)));
    const dp::SlotAnalysis a = dp::AnalyseSlots(dp::AnalysisRowsOf(t.table), kToday);
    for (auto _ : state)
        benchmark::DoNotOptimize(dp::GridCsvContent(a));
}

BENCHMARK(BM_AnalysisRowsOf)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableRows)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseSlots)->Arg(136)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageRecompute)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageBuild)->Arg(136)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridCsv)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
