// Sorting the item table by a numeric column, beside std::stable_sort of the
// same keys; the delisting-time and title columns by their kinds.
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

// Delisting times over a week, with one cell in twenty a failure text or empty.
std::vector<std::string> DelistTexts(int n) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> day(1, 7), hour(0, 23), minute(0, 59), odd(0, 19);
    std::vector<std::string> texts;
    texts.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (odd(rng) == 0) {
            texts.push_back(i % 2 ? "" : "\xb4\xed\xce\xf3\xca\xb1\xbc\xe4\xa3\xa1");
            continue;
        }
        texts.push_back("2026-12-" + std::to_string(day(rng)) + " " + std::to_string(hour(rng)) +
                        ":" + std::to_string(minute(rng)) + ":00");
    }
    return texts;
}

// Titles of 20 to 40 GBK characters.
std::vector<std::string> TitleTexts(int n) {
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> length(20, 40), lead(0xB0, 0xD7), trail(0xA1, 0xFE);
    std::vector<std::string> texts;
    texts.reserve(n);
    for (int i = 0; i < n; ++i) {
        std::string title;
        for (int k = length(rng); k > 0; --k) {
            title.push_back(static_cast<char>(lead(rng)));
            title.push_back(static_cast<char>(trail(rng)));
        }
        texts.push_back(std::move(title));
    }
    return texts;
}

void BM_SortOrderDelistTime(benchmark::State& state) {
    const std::vector<std::string> texts = DelistTexts(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(dp::SortOrder(texts, dp::ColumnKind::DateTime, true));
}

void BM_SortOrderTitle(benchmark::State& state) {
    const std::vector<std::string> texts = TitleTexts(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(dp::SortOrder(texts, dp::ColumnKind::Text, true));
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
BENCHMARK(BM_SortOrderDelistTime)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortOrderTitle)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortItemTable)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
