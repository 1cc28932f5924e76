/*
 * Checks that a PressRecorder, given a press's info and row ids at Begin, later gives back from
 * TakeEnded one Collection built from whichever of those rows still hold cells, found by id even
 * after a reorder. It also checks that AppendCollection writes a Collection back as numbered rows
 * carrying its origin.
 */
#include "press/PressRecorder.h"

#include <gtest/gtest.h>

#include "table/LookupFailure.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

TEST(PressRecorder, EndedPressGivesItsRowsAsTheyStand) {
    ItemTable table;
    table.AppendEmptyRows(2);  // an earlier press
    // The earlier press's two rows sit ahead, so these are table rows 3 to 6, while the items
    // below count them 1 to 4 within the press.
    const std::vector<RowId> rows = table.AppendEmptyRows(4);
    CollectionInfo info;
    info.keyword = "手机壳";
    info.source = 2;
    info.pages = 1;
    info.startedUnix = 1000;
    PressRecorder recorder;
    recorder.Begin(info, rows);
    // Row 1 filled and failed, row 2 left empty (its page had fewer items),
    // row 3 filled and found, row 4 cleared away... by a sort first.
    table.SetCellById(rows[0], kColTitle, "a");
    table.SetCellById(rows[0], kColPage, "1");
    table.SetCellById(rows[0], kColDelist, ConnectionErrorText());
    table.SetCellById(rows[2], kColTitle, "c");
    table.SetCellById(rows[2], kColItemId, "33");
    table.SetCellById(rows[2], kColDelist, "2026年12月7日10时");
    // Reversing all six rows moves the press's rows to the front in reverse order; items still
    // come out in press order, so the recorder goes by row id.
    table.Reorder({5, 4, 3, 2, 1, 0});

    const std::vector<Collection> ended = recorder.TakeEnded(table, 2000);
    ASSERT_EQ(1u, ended.size());
    const Collection& c = ended[0];
    EXPECT_EQ("手机壳", c.info.keyword);
    EXPECT_EQ(2, c.info.source);
    EXPECT_EQ(1000, c.info.startedUnix);
    EXPECT_EQ(2000, c.info.endedUnix);
    ASSERT_EQ(2u, c.items.size());
    EXPECT_EQ(1, c.items[0].row);
    EXPECT_EQ(1, c.items[0].page);
    EXPECT_EQ(ConnectionErrorText(), c.items[0].delistTime);
    EXPECT_EQ(3, c.items[1].row);
    EXPECT_EQ("33", c.items[1].itemId);
    EXPECT_EQ(1, c.info.foundCount);
    EXPECT_EQ(0, recorder.Pending());
    EXPECT_TRUE(recorder.TakeEnded(table, 3000).empty());
}

TEST(PressRecorder, PressWhoseRowsWereClearedGivesNothing) {
    ItemTable table;
    PressRecorder recorder;
    recorder.Begin({}, table.AppendEmptyRows(3));
    table.SetCell(0, kColTitle, "x");
    // With its rows deleted, the press yields no Collection at all, not an empty one, though a
    // cell had been filled.
    table.DeleteAllRows();
    EXPECT_TRUE(recorder.TakeEnded(table, 1).empty());
}

TEST(AppendCollection, AppendsAfterExistingRowsNumberedOn) {
    ItemTable table;
    table.AppendEmptyRows(5);
    Collection c;
    CollectedItem item;
    item.page = 2;
    item.row = 45;
    item.title = "t";
    item.itemId = "9";
    item.delistTime = TimeErrorText();
    c.items = {item, item};
    c.info.keyword = "连衣裙";
    c.info.source = 2;
    c.info.sort = 2;
    c.items[1].page = 0;
    // Numbers go on from the five rows present, 6 and 7, whatever each item's row field holds (45
    // here); a page of 0 leaves the page cell empty.
    EXPECT_EQ(2, AppendCollection(table, c, 7));
    ASSERT_EQ(7, table.RowCount());
    const ItemRow first = table.Row(5);
    EXPECT_EQ((ItemRow{"6", "2", "t", "", "", "", TimeErrorText(), "", "9"}), first);
    EXPECT_EQ("7", table.Cell(6, kColNumber));
    EXPECT_EQ((RowOrigin{"连衣裙", 2, 2, 7}), table.OriginAt(6));
    EXPECT_EQ(RowOrigin{}, table.OriginAt(0));
    EXPECT_EQ("", table.Cell(6, kColPage));
}

}  // namespace
}  // namespace dp::tests
