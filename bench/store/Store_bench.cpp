// The collection store and the import: a press saved, a large collection
// opened into the item table, the history listed, a large export read back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "listops/CsvExport.h"
#include "listops/CsvImport.h"
#include "store/CollectionStore.h"
#include "text/Cp936.h"
#include "text/Number.h"

namespace {

namespace fs = std::filesystem;

// Items as the marketplace gives them: Chinese titles of about 30
// characters, an address, a found time or a failure.
dp::CollectedItem MakeItem(int n, int i) {
    // Row is 1-based and page counts 44 rows per page: i = 43 gives page 1, and i = 44 gives page
    // 2.
    dp::CollectedItem item;
    item.row = i + 1;
    item.page = i / 44 + 1;
    // Ids stay distinct across collections while i < 100000: n = 1 and i = 5 give 600000100005.
    item.itemId = dp::IntegerToText(600000000000LL + n * 100000LL + i);
    item.title =
        std::string("2026新款夏季连衣裙女装韩版修身显瘦中长款气质裙子 ") + dp::IntegerToText(i);
    item.price = dp::IntegerToText(19 + i % 300) + ".90";
    item.payments = dp::IntegerToText((n * 7 + i * 13) % 5000);
    item.seller = std::string("旗舰店") + dp::IntegerToText(i % 97);
    // Every tenth item (i % 10 == 9) holds the failure text instead of a time.
    item.delistTime = i % 10 == 9
                          ? "连接错误！"
                          : std::string("2026年12月") + dp::IntegerToText(7 + i % 7) +
                                std::string("日") + dp::IntegerToText(i % 24) + std::string("时") +
                                dp::IntegerToText(i % 60) + std::string("分");
    item.address = "http://item.taobao.com/item.htm?id=" + item.itemId;
    return item;
}

// The keyword cycles through 20 values by n % 20. Start times are 600 s apart per n, and each
// collection ends 40 s after it starts.
dp::Collection MakeCollection(int n, int items) {
    dp::Collection c;
    c.info.keyword = std::string("连衣裙") + dp::IntegerToText(n % 20);
    c.info.pages = 3;
    c.info.startedUnix = 1'800'000'000 + n * 600;
    c.info.endedUnix = c.info.startedUnix + 40;
    for (int i = 0; i < items; ++i)
        c.items.push_back(MakeItem(n, i));
    return c;
}

// Each benchmark gets its own directory under the temp directory, named with the process id, so
// concurrent runs do not share files.
class ScratchStore {
  public:
    explicit ScratchStore(const char* name)
        : m_dir(fs::temp_directory_path() /
                (std::string("dp_bench_") + name + "_" + std::to_string(::getpid()))) {
        // Clears anything left behind by an earlier run before the store opens.
        fs::remove_all(m_dir);
        store = dp::CollectionStore::Open(dp::StoreFileIn(m_dir)).store;
    }
    ~ScratchStore() {
        // The store is released before its directory is removed, so it closes its file first.
        store.reset();
        fs::remove_all(m_dir);
    }
    const fs::path& Dir() const { return m_dir; }
    std::unique_ptr<dp::CollectionStore> store;

  private:
    fs::path m_dir;
};

void BM_SavePress136Rows(benchmark::State& state) {
    ScratchStore scratch("save");
    const dp::Collection press = MakeCollection(1, 136);
    for (auto _ : state) {
        // The same 136-row press is saved on every iteration. A failed save marks the run as
        // errored, but the loop continues.
        if (!scratch.store->Save(press).ok)
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SavePress136Rows)->Unit(benchmark::kMillisecond);

void BM_OpenCollectionIntoTable(benchmark::State& state) {
    ScratchStore scratch("open");
    const int rows = static_cast<int>(state.range(0));
    int64_t id = 0;
    // Saved before timing starts. The new id comes back through the out-parameter and is used by
    // Load.
    scratch.store->Save(MakeCollection(1, rows), &id);
    for (auto _ : state) {
        dp::ItemTable table;
        const std::optional<dp::Collection> c = scratch.store->Load(id);
        // Fails unless the load succeeds and every row reaches the table.
        if (!c || dp::AppendCollection(table, *c, 1) != rows)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(table.RowCount());
    }
}
BENCHMARK(BM_OpenCollectionIntoTable)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ListCollections(benchmark::State& state) {
    ScratchStore scratch("list");
    const int count = static_cast<int>(state.range(0));
    // Setup saves count collections of 20 items each. The timed loop only lists them and checks
    // that the number listed equals count.
    for (int n = 0; n < count; ++n)
        scratch.store->Save(MakeCollection(n, 20));
    for (auto _ : state) {
        const auto list = scratch.store->List();
        if (static_cast<int>(list.size()) != count)
            state.SkipWithError("list incomplete");
    }
}
BENCHMARK(BM_ListCollections)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ListCollectionsFiltered(benchmark::State& state) {
    ScratchStore scratch("filter");
    for (int n = 0; n < 1000; ++n)
        scratch.store->Save(MakeCollection(n, 20));
    // Among the 20 keywords, 连衣裙1 and 连衣裙10 to 连衣裙19 contain this text.
    const std::string part = "连衣裙1";
    for (auto _ : state)
        benchmark::DoNotOptimize(scratch.store->List(part));
}
BENCHMARK(BM_ListCollectionsFiltered)->Unit(benchmark::kMillisecond);

void BM_ImportCsvIntoTable(benchmark::State& state) {
    ScratchStore scratch("import");
    const int rows = static_cast<int>(state.range(0));
    std::vector<dp::ItemRow> table;
    const dp::Collection c = MakeCollection(1, rows);
    // Rows are numbered from 1 and written to the CSV once, outside the timed loop.
    for (int i = 0; i < rows; ++i)
        table.push_back(dp::ItemRowOf(c.items[i], i + 1));
    // Makes sure the scratch directory exists before the file is written into it.
    fs::create_directories(scratch.Dir());
    const fs::path file = scratch.Dir() / "items.csv";
    std::ofstream(file, std::ios::binary) << dp::CsvContent(table);
    // Reports the file size in megabytes of 1e6 bytes.
    state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
    for (auto _ : state) {
        // Timed work covers both parsing the file and moving its rows into a fresh table.
        dp::ImportResult result = dp::ImportItemCsv(file);
        dp::ItemTable items;
        if (!result.ok || dp::AppendImportedRows(items, std::move(result.rows)) != rows)
            state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_ImportCsvIntoTable)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
