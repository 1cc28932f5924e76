// Sorting the item table by a numeric column, beside std::stable_sort of the
// same keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>

#include "listops/ColumnSort.h"
#include "text/Number.h"

namespace {

// Payment counts as the search pages give them: mostly small, some large,
// many repeated.
std::vector<std::string> CountTexts(int n) {
    std::mt19937 rng(42);
    std::lognormal_distribution<double> count(4.0, 2.0);
    std::vector<std::string> texts;
    texts.reserve(n);
    for (int i = 0; i < n; ++i)
        texts.push_back(std::to_string(static_cast<long>(count(rng))));
    return texts;
}

void BM_SortOrder(benchmark::State& state) {
    const std::vector<std::string> texts = CountTexts(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(dp::SortOrder(texts, true));
}

// The worst case for the insertion: rows already in descending order (the
// second click on a column) sorted ascending, so every key goes to the front.
void BM_SortOrderFromDescending(benchmark::State& state) {
    std::vector<std::string> texts = CountTexts(static_cast<int>(state.range(0)));
    std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
        return dp::TextToNumber(a) > dp::TextToNumber(b);
    });
    for (auto _ : state)
        benchmark::DoNotOptimize(dp::SortOrder(texts, true));
}

void BM_StableSortSameKeys(benchmark::State& state) {
    const std::vector<std::string> texts = CountTexts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Same work as the sort above: convert the keys, then order the rows.
        std::vector<double> keys(texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            keys[i] = dp::TextToNumber(texts[i]);
        std::vector<int> order(texts.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return keys[a] < keys[b]; });
        benchmark::DoNotOptimize(order);
    }
}

void BM_SortItemTable(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::string> texts = CountTexts(n);
    dp::ItemTable table;
    const std::vector<dp::RowId> ids = table.AppendEmptyRows(n);
    for (int i = 0; i < n; ++i) {
        table.SetCellById(ids[i], dp::kColNumber, std::to_string(i + 1));
        table.SetCellById(ids[i], dp::kColTitle, "title of the item, of typical length");
        table.SetCellById(ids[i], dp::kColCount, texts[i]);
    }
    bool ascending = true;
    for (auto _ : state) {
        dp::SortItemTable(table, dp::kColCount, ascending);
        ascending = !ascending;
    }
}

}  // namespace

BENCHMARK(BM_SortOrder)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortOrderFromDescending)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortSameKeys)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortItemTable)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
