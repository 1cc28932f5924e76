// The analysis page's work on the UI thread for a large accumulated table:
// the grid with counts and items, the scores and picks, the heat map's
// colours and every text the page shows (sums, tooltips, reasons, the
// concentration line).
#include <benchmark/benchmark.h>

#include <random>

#include "analysis/HeatScale.h"
#include "analysis/SlotAnalysis.h"
#include "analysis/TimeText.h"
#include "listops/GridExport.h"
#include "model/ItemTable.h"
#include "text/Cp936.h"

namespace {

const dp::DateTime kToday = dp::MakeDateTime(2025, 12, 16);

// Rows as collection leaves them: delisting times over the coming week (a
// tenth failed), payments mostly small with a long tail, and a quarter of
// the item ids seen again in a later press.
std::vector<dp::AnalysisRow> Rows(int n) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> day(0, 6);
    std::uniform_int_distribution<int> hour(0, 23);
    std::uniform_int_distribution<int> minute(0, 59);
    std::uniform_int_distribution<int> percent(0, 99);
    std::lognormal_distribution<double> count(4.0, 2.0);
    std::vector<dp::AnalysisRow> rows(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        dp::AnalysisRow& row = rows[static_cast<size_t>(i)];
        const dp::DateTime t = dp::AddDays(
            dp::MakeDateTime(2025, 12, 16, hour(rng), minute(rng), minute(rng)), day(rng));
        row.cells[dp::kColNumber] = std::to_string(i + 1);
        row.cells[dp::kColTitle] = dp::Gbk("连衣裙 女 夏季 新款 ") + std::to_string(i);
        row.cells[dp::kColPrice] = "39.00";
        row.cells[dp::kColCount] = std::to_string(static_cast<long>(count(rng)));
        row.cells[dp::kColDelist] =
            percent(rng) < 10 ? dp::Gbk("连接错误！") : dp::TimeText(t, 1, 0);
        const int id = percent(rng) < 25 ? i / 2 : i;
        row.cells[dp::kColItemId] = std::to_string(100000000 + id);
        row.press = static_cast<uint64_t>(i / 136 + 1);
    }
    return rows;
}

void BM_AnalyseSlots(benchmark::State& state) {
    const std::vector<dp::AnalysisRow> rows = Rows(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(dp::AnalyseSlots(rows, kToday));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Everything the page computes for one build: the analysis, each cell's sum
// text, colour, text colour and tooltip, the reasons and the concentration.
void BM_PageBuild(benchmark::State& state) {
    const std::vector<dp::AnalysisRow> rows = Rows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const dp::SlotAnalysis a = dp::AnalyseSlots(rows, kToday);
        size_t bytes = 0;
        for (int j = 1; j <= dp::kGridDays; ++j) {
            for (int h = 0; h < dp::kGridHours; ++h) {
                const dp::SlotCell& cell = a.cells[j - 1][h];
                const dp::Rgb colour = cell.counted
                                           ? dp::HeatColour(dp::HeatPosition(cell.sum, a.maxSum))
                                           : dp::EmptyCellColour();
                benchmark::DoNotOptimize(dp::TextColourOn(colour));
                bytes += dp::SumText(cell).size() + dp::CellToolTip(a, rows, j, h).size();
            }
        }
        for (const dp::Recommendation& pick : a.picks)
            bytes += dp::RecommendationText(a, pick).size();
        bytes += dp::ConcentrationText(a).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Reading the table once for a build.
void BM_AnalysisRowsOf(benchmark::State& state) {
    const std::vector<dp::AnalysisRow> rows = Rows(static_cast<int>(state.range(0)));
    dp::ItemTable table;
    const std::vector<dp::RowId> ids = table.AppendEmptyRows(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < dp::kItemColumnCount; ++c)
            table.SetCellById(ids[i], c, rows[i].cells[c]);
    for (auto _ : state)
        benchmark::DoNotOptimize(dp::AnalysisRowsOf(table));
}

void BM_GridCsv(benchmark::State& state) {
    const dp::SlotAnalysis a = dp::AnalyseSlots(Rows(static_cast<int>(state.range(0))), kToday);
    for (auto _ : state)
        benchmark::DoNotOptimize(dp::GridCsvContent(a));
}

BENCHMARK(BM_AnalyseSlots)->Arg(136)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageBuild)->Arg(136)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisRowsOf)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridCsv)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
