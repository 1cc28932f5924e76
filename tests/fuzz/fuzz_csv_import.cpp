#include "FuzzInput.h"
#include "listops/CsvExport.h"
#include "listops/CsvImport.h"

namespace {

std::vector<dp::ItemRow> CellsOf(const dp::ImportResult& result) {
    std::vector<dp::ItemRow> rows;
    for (const dp::ImportedRow& row : result.rows)
        rows.push_back(row.cells);
    return rows;
}

}  // namespace

// Any bytes: the reader either refuses them with a message and no rows, or
// gives rows that its own export writes back to the same rows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const dp::ImportResult result = dp::ParseItemCsv(bytes);
    if (!result.ok) {
        DP_FUZZ_CHECK(result.rows.empty());
        DP_FUZZ_CHECK(!result.message.empty());
        return 0;
    }
    const std::vector<dp::ItemRow> rows = CellsOf(result);
    const dp::ImportResult again = dp::ParseItemCsv(dp::CsvContent(rows));
    DP_FUZZ_CHECK(again.ok);
    DP_FUZZ_CHECK(CellsOf(again) == rows);

    // The same bytes as the cells of one row, with the header in front: the
    // export of any row reads back unless a cell holds a zero byte or a
    // number column holds no number; a row with nothing beside its number
    // and page carries no item and is passed over.
    const auto p = dp::tests::Pieces(data, size, dp::kItemColumnCount);
    dp::ItemRow row;
    bool item = false;
    for (int c = 0; c < dp::kItemColumnCount; ++c) {
        row[c] = p[c];
        item = item || (c >= dp::kColTitle && !row[c].empty());
    }
    const dp::ImportResult one = dp::ParseItemCsv(dp::CsvContent({row}));
    if (one.ok) {
        DP_FUZZ_CHECK(one.rows.size() == (item ? 1u : 0u));
        DP_FUZZ_CHECK(!item || one.rows[0].cells == row);
    }
    return 0;
}
