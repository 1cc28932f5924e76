// The window's export read back: rows grouped into the collections they came
// from, by keyword and collection time, as history entries.
#include "listops/ImportedCollections.h"

#include <gtest/gtest.h>

#include "listops/CsvExport.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

TableRow Row(const char* id, const char* page, const char* keyword, uint64_t press) {
    TableRow row;
    row.cells = {"1", page, "连衣裙 夏", "39", "12", "s", "2026-12-18 21:05:00", "http://i/1", id};
    row.origin.keyword = keyword;
    row.origin.press = press;
    return row;
}

TEST(ImportedCollections, TheWindowsExportGivesBackEachCollectionByKeywordAndTime) {
    const std::map<uint64_t, DateTime> collected = {{1, MakeDateTime(2026, 12, 14, 13, 0, 5)},
                                                    {2, MakeDateTime(2026, 12, 7, 9, 30, 0)}};
    const std::vector<TableRow> rows = {
        Row("600000000001", "1", "连衣裙", 1), Row("600000000002", "3", "连衣裙", 1),
        Row("600000000003", "1", "围巾", 2),
        // Rows without a known collection make no entry.
        Row("600000000004", "1", "帽子", 9), Row("600000000005", "1", "", 1)};
    const ImportResult read = ParseItemCsv(CsvContentWithOrigins(rows, collected));
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.rows.size(), 5u);
    const std::vector<Collection> entries = ImportedCollections(read.rows, "连衣裙.csv");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].info.keyword, "连衣裙");
    EXPECT_EQ(entries[0].info.startedUnix,
              UnixSecondsFromMarketTime(MakeDateTime(2026, 12, 14, 13, 0, 5)));
    EXPECT_EQ(entries[0].info.pages, 3);
    ASSERT_EQ(entries[0].items.size(), 2u);
    EXPECT_EQ(entries[0].items[1].itemId, "600000000002");
    EXPECT_EQ(entries[0].items[1].delistTime, "2026-12-18 21:05:00");
    EXPECT_EQ(entries[1].info.keyword, "围巾");
    EXPECT_EQ(entries[1].items.size(), 1u);
    // Each entry says the file it came from.
    for (const Collection& entry : entries)
        EXPECT_EQ(entry.info.importedFrom, "连衣裙.csv");
}

}  // namespace
}  // namespace dp::tests
