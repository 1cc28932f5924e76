// Every row knows the search it came from; the keyword reads as the view's
// tenth column and never as a cell of the export.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/ItemTable.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

RowOrigin Origin(const std::string& keyword, int source, int sort, uint64_t press) {
    return {keyword, source, sort, press};
}

TEST(ItemTableOrigin, TravelsWithItsRowThroughSortAndIsGoneWithTheClear) {
    ItemTable table;
    const RowOrigin first = Origin("连衣裙", 1, 1, 1);
    const RowOrigin second = Origin("abc", 2, 2, 2);
    const std::vector<RowId> a = table.AppendEmptyRows(2, first);
    const std::vector<RowId> b = table.AppendEmptyRows(1, second);

    EXPECT_EQ(table.OriginAt(0), first);
    EXPECT_EQ(table.OriginAt(2), second);
    EXPECT_EQ(table.OriginById(b[0]), second);
    EXPECT_EQ(table.Cell(1, kColKeyword), "连衣裙");
    EXPECT_EQ(table.CellById(b[0], kColKeyword), "abc");
    EXPECT_EQ(table.Column(kColKeyword), (std::vector<std::string>{"连衣裙", "连衣裙", "abc"}));

    ASSERT_TRUE(table.Reorder({2, 0, 1}));
    EXPECT_EQ(table.OriginAt(0), second);
    EXPECT_EQ(table.IdAt(0), b[0]);
    const std::vector<TableRow> rows = table.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].id, a[0]);
    EXPECT_EQ(rows[1].origin, first);

    table.DeleteAllRows();
    EXPECT_EQ(table.OriginById(a[0]), RowOrigin{});
    EXPECT_EQ(table.OriginAt(0), RowOrigin{});
}

TEST(ItemTableOrigin, TheKeywordIsNoCellOfTheRow) {
    ItemTable table;
    const RowId id = table.AppendEmptyRows(1, Origin("kw", 1, 2, 7))[0];
    // Position writes of the tenth column are refused; the row's nine cells
    // (what the export writes) never hold the keyword.
    table.SetCell(0, kColKeyword, "other");
    EXPECT_FALSE(table.SetCellById(id, kColKeyword, "other"));
    EXPECT_EQ(table.Cell(0, kColKeyword), "kw");
    EXPECT_EQ(table.Row(0), ItemRow{});
    EXPECT_EQ(table.Cell(0, kTableColumnCount), "");

    // The page job that fills the row confirms the keyword it searched for,
    // in the same step as the cells.
    const std::string title = "t";
    const std::string keyword = "searched";
    std::array<const std::string*, kItemColumnCount> cells{};
    cells[kColTitle] = &title;
    ASSERT_TRUE(table.SetCellsById(id, cells, &keyword));
    EXPECT_EQ(table.Cell(0, kColTitle), "t");
    EXPECT_EQ(table.OriginAt(0), Origin("searched", 1, 2, 7));
}

}  // namespace
}  // namespace dp::tests
