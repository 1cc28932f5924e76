// Imports of own items read record by record: 60 MiB of short lines, as a
// table with an id column and as text, and the peak resident memory each
// import adds (counter "peak_MiB", from /proc/self/status).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../tests/reliability/ProcessFigures.h"
#include "file/TextLineReader.h"
#include "plan/OwnItemImport.h"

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
