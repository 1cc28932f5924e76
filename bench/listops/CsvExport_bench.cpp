// The item export of a large table: plain titles, and titles that all begin
// with a sign, so each field gets the apostrophe.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "listops/CsvExport.h"
#include "text/Cp936.h"

namespace {

std::vector<dp::ItemRow> Rows(int n, bool signedTitles) {
    const std::string title = "连衣裙女夏季新款韩版修身显瘦气质中长款碎花雪纺裙子";
    const std::string seller = "旗舰店";
    const std::string time = "2026年12月17日21时5分";
    std::vector<dp::ItemRow> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const std::string id = std::to_string(600000000000LL + i);
        rows.push_back({std::to_string(i + 1), "1", (signedTitles ? "=" : "") + title, "39.90",
                        std::to_string(i % 5000), (signedTitles ? "-" : "") + seller, time,
                        "//item.taobao.com/item.htm?id=" + id, id});
    }
    return rows;
}

void BM_CsvContent(benchmark::State& state) {
    const std::vector<dp::ItemRow> rows = Rows(static_cast<int>(state.range(0)), state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(dp::CsvContent(rows));
}
BENCHMARK(BM_CsvContent)
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->ArgNames({"rows", "signed"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
