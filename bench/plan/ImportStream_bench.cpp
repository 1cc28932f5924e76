// Every CSV and text import reads record by record: 60 MiB of short lines
// through the own items' import (a table with an id column, a plan, text),
// and through the item table's import as the window runs it (the file read,
// then its rows appended to a table), with the peak resident memory each
// import adds (counter "peak_MiB", from /proc/self/status). Run each case in
// a process of its own (--benchmark_filter) for figures that no earlier case
// has lowered by leaving its freed memory in the heap.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../tests/reliability/ProcessFigures.h"
#include "file/TextLineReader.h"
#include "listops/CsvExport.h"
#include "listops/CsvImport.h"
#include "plan/OwnItemImport.h"
#include "plan/PlanExport.h"
#include "text/Cp936.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kFileBytes = size_t{60} << 20;

// A file of `line` repeated to 60 MiB after `header`, made once per name.
fs::path ShortLines(const std::string& name, const std::string& header, const std::string& line) {
    const fs::path path = fs::temp_directory_path() / ("dp_bench_" + name);
    if (fs::exists(path) && fs::file_size(path) >= kFileBytes)
        return path;
    std::ofstream out(path, std::ios::binary);
    out << header;
    std::string block;
    while (block.size() < (size_t{1} << 20))
        block += line;
    for (size_t written = header.size(); written < kFileBytes; written += block.size())
        out << block;
    return path;
}

// "a,b,c" of a header's cells, GBK.
template <typename Cells>
std::string Joined(const Cells& cells) {
    std::string line;
    for (const std::string& cell : cells)
        line += (line.empty() ? "" : ",") + cell;
    return line;
}

void Import(benchmark::State& state, const fs::path& path) {
    double peak = 0;
    for (auto _ : state) {
        dp::tests::Figures figures;
        const dp::OwnItemParse parse = dp::ImportOwnItems(path);
        benchmark::DoNotOptimize(parse.items.size());
        peak = std::max(peak, static_cast<double>(figures.PeakGrowthKiB()) / 1024.0);
    }
    state.counters["peak_MiB"] = peak;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(path)));
}

// 6.5 million records of empty fields under an id column.
void BM_OwnItemsTableOfCommas(benchmark::State& state) {
    Import(state, ShortLines("commas.csv", "商品ID,标题\n", ",,,,,,,,\n"));
}
BENCHMARK(BM_OwnItemsTableOfCommas)->Unit(benchmark::kMillisecond)->Iterations(3);

// 31 million records of "1", an id too short to keep.
void BM_OwnItemsTableOfOnes(benchmark::State& state) {
    Import(state, ShortLines("ones.csv", "商品ID\n", "1\n"));
}
BENCHMARK(BM_OwnItemsTableOfOnes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same lines without a header: a text of ids, read only as far as the
// paste box's 1 MiB.
void BM_OwnItemsTextOfOnes(benchmark::State& state) {
    Import(state, ShortLines("ones.txt", "", "1\n"));
}
BENCHMARK(BM_OwnItemsTextOfOnes)->Unit(benchmark::kMillisecond)->Iterations(3);

// A plan the tool wrote, its header, then 6.5 million records of empty fields.
void BM_PlanFileOfCommas(benchmark::State& state) {
    Import(state, ShortLines("plan.csv", Joined(dp::PlanHeader()) + "\r\n", ",,,,,,\r\n"));
}
BENCHMARK(BM_PlanFileOfCommas)->Unit(benchmark::kMillisecond)->Iterations(3);

// A quote opened on the second line that never closes: the rest of the file
// is one field, read in one pass and refused.
void BM_OwnItemsOpenQuote(benchmark::State& state) {
    Import(state, ShortLines("open-quote.csv", "商品ID,标题\n\"", ",,,,,,,,\n"));
}
BENCHMARK(BM_OwnItemsOpenQuote)->Unit(benchmark::kMillisecond)->Iterations(3);

// One line of 60 MiB of commas after the id header: a record of 60 million
// empty fields.
void BM_OwnItemsOneLineOfCommas(benchmark::State& state) {
    Import(state, ShortLines("one-line.csv", "商品ID,标题\n", ","));
}
BENCHMARK(BM_OwnItemsOneLineOfCommas)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same line alone, first in the file, where the header is looked for.
void BM_OwnItemsFirstLineOfCommas(benchmark::State& state) {
    Import(state, ShortLines("first-line.csv", "", ","));
}
BENCHMARK(BM_OwnItemsFirstLineOfCommas)->Unit(benchmark::kMillisecond)->Iterations(1);

// The item table's import as the window runs it: the file read in the
// background, then its rows appended to the table.
void ItemImport(benchmark::State& state, const fs::path& path, bool ok, size_t rows) {
    double peak = 0;
    for (auto _ : state) {
        dp::tests::Figures figures;
        dp::ImportResult result = dp::ImportItemCsv(path);
        if (result.ok != ok || result.rows.size() != rows) {
            state.SkipWithError(("unexpected: " + result.message).c_str());
            break;
        }
        dp::ItemTable table;
        dp::AppendImportedRows(table, std::move(result.rows));
        benchmark::DoNotOptimize(table.RowCount());
        peak = std::max(peak, static_cast<double>(figures.PeakGrowthKiB()) / 1024.0);
    }
    state.counters["peak_MiB"] = peak;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(path)));
}

// The item header, then 6.5 million records of empty fields: read, none kept.
void BM_ItemTableOfCommas(benchmark::State& state) {
    ItemImport(state, ShortLines("items-commas.csv", dp::CsvHeader() + "\r\n", ",,,,,,,,\r\n"),
               true, 0);
}
BENCHMARK(BM_ItemTableOfCommas)->Unit(benchmark::kMillisecond)->Iterations(3);

// The item header, then lines of "1": refused on the first of them.
void BM_ItemTableOfOnes(benchmark::State& state) {
    ItemImport(state, ShortLines("items-ones.csv", dp::CsvHeader() + "\r\n", "1\r\n"), false, 0);
}
BENCHMARK(BM_ItemTableOfOnes)->Unit(benchmark::kMillisecond)->Iterations(3);

// Text without the header: refused on its first line.
void BM_ItemTableText(benchmark::State& state) {
    ItemImport(state, ShortLines("ones.txt", "", "1\n"), false, 0);
}
BENCHMARK(BM_ItemTableText)->Unit(benchmark::kMillisecond)->Iterations(3);

// The item header, then one line of 60 MiB of commas.
void BM_ItemTableOneLineOfCommas(benchmark::State& state) {
    ItemImport(state, ShortLines("items-one-line.csv", dp::CsvHeader() + "\r\n", ","), false, 0);
}
BENCHMARK(BM_ItemTableOneLineOfCommas)->Unit(benchmark::kMillisecond)->Iterations(1);

// The most a file may bring: 200,000 rows of items filling 60 MiB, every
// cell long enough to be held on its own, read and appended to a table.
void BM_ItemTableFullOfItems(benchmark::State& state) {
    const fs::path path = fs::temp_directory_path() / "dp_bench_items-full.csv";
    if (!fs::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        out << dp::CsvHeader() << "\r\n";
        const std::string title = std::string("夏季新款连衣裙女装") + std::string(113, 'x');
        for (size_t i = 1; i <= dp::kMaxImportedRows; ++i) {
            const std::string id = std::to_string(600000000000 + i);
            out << "10000000000" << i << ",1000000000000000," << title
                << ",39.0000000000000,1200000000000000,seller-of-the-shop-" << i
                << ",2026-12-07 10:30:00,http://item.taobao.com/item.htm?id=" << id << ',' << id
                << "0000\r\n";
        }
    }
    ItemImport(state, path, true, dp::kMaxImportedRows);
}
BENCHMARK(BM_ItemTableFullOfItems)->Unit(benchmark::kMillisecond)->Iterations(3);

// The line reader alone over the 60 MiB table, decoding as it goes.
void BM_LineReaderAlone(benchmark::State& state) {
    const fs::path path = ShortLines("commas.csv", "商品ID,标题\n", ",,,,,,,,\n");
    for (auto _ : state) {
        dp::FileBytes refused;
        auto input = dp::BoundedInput::Open(path, dp::kMaxCsvFileBytes, refused);
        dp::TextLineReader lines(*input);
        std::string line;
        size_t count = 0;
        while (lines.Next(line))
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(BM_LineReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
