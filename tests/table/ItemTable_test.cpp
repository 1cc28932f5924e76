/*
 * Checks that each row of ItemTable keeps a RowId of its own: the id follows the row through
 * Reorder, still finds it after other rows are removed, and stops finding anything after
 * DeleteAllRows. Position-based and id-based accessors must agree throughout. The fixture builds
 * three rows titled t0, t1 and t2, so a test can read the current order from the title column.
 * Each test runs its steps in a set order (reorder, append, remove, clear) and checks positions
 * after each one, so later expectations depend on the earlier steps.
 */
#include "table/ItemTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dp::tests {
namespace {

// Three rows whose titles name their starting position.
class ItemTableTest : public testing::Test {
  protected:
    // ids[row] is the identity of the row titled "t" + row, which lets a test tell where a row
    // went after a reorder.
    void SetUp() override {
        ids = table.AppendEmptyRows(3);
        for (int row = 0; row < 3; ++row)
            table.SetCell(row, kColTitle, "t" + std::to_string(row));
    }
    // Reads the title column in current position order; every expected vector below is in that
    // order.
    std::vector<std::string> Titles() const { return table.Column(kColTitle); }

    ItemTable table;
    std::vector<RowId> ids;
};

TEST_F(ItemTableTest, FilledRowsAppendAfterTheOthersWithIdentitiesOfTheirOwn) {
    ItemRow row;
    row[kColTitle] = "f0";
    // One id comes back per row given, in the given order; the default ItemRow gives the empty
    // title seen last.
    const std::vector<RowId> added = table.AppendRows({row, ItemRow{}});
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"t0", "t1", "t2", "f0", ""}));
    EXPECT_EQ(table.PositionOf(added[0]), 3);
    EXPECT_EQ(table.PositionOf(added[1]), 4);
    // A new identity differs from every identity given out before, here the last fixture row's.
    EXPECT_NE(added[0], ids[2]);
    EXPECT_TRUE(table.AppendRows({}).empty());
}

TEST_F(ItemTableTest, ReorderMovesWholeRowsWithTheirIdentities) {
    // Position i takes the row that was at order[i]: position 0 gets old row 2 ("t2"), position 1
    // old row 0, position 2 old row 1.
    ASSERT_TRUE(table.Reorder({2, 0, 1}));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"t2", "t0", "t1"}));
    EXPECT_EQ(table.PositionOf(ids[2]), 0);
    EXPECT_EQ(table.CellById(ids[0], kColTitle), "t0");
}

TEST_F(ItemTableTest, ReorderRefusesAnOrderThatIsNoPermutationAndMovesNothing) {
    const std::vector<std::vector<int>> bad = {
        {},            // too short
        {0, 1},        // one row missing
        {0, 1, 2, 0},  // too long
        {0, 0, 1},     // a row twice
        {0, 1, 3},     // past the end
        {-1, 0, 1},    // negative
    };
    // After each refusal the titles and the ids must be unchanged at every position, so a refused
    // order must not move even part of the table.
    for (const std::vector<int>& order : bad) {
        SCOPED_TRACE(testing::PrintToString(order));
        EXPECT_FALSE(table.Reorder(order));
        EXPECT_EQ(Titles(), (std::vector<std::string>{"t0", "t1", "t2"}));
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(table.IdAt(row), ids[row]);
    }
}

TEST_F(ItemTableTest, RowsByIdFollowTheirRowsAndAreGoneWithTheClear) {
    ASSERT_TRUE(table.Reorder({2, 0, 1}));
    const std::vector<RowId> more = table.AppendEmptyRows(1);
    table.SetCellById(more[0], kColTitle, "t3");
    // One entry comes back per requested id, in request order, and it is null where no current row
    // has that id; more[0] + 1 is the next id, not yet given out.
    const auto rows = table.RowsById({ids[1], more[0], 0, more[0] + 1, ids[2]});
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ((*rows[0])[kColTitle], "t1");
    EXPECT_EQ((*rows[1])[kColTitle], "t3");
    EXPECT_FALSE(rows[2]);  // no row has identity 0
    EXPECT_FALSE(rows[3]);  // not yet given out
    EXPECT_EQ((*rows[4])[kColTitle], "t2");

    table.DeleteAllRows();
    const std::vector<RowId> after = table.AppendEmptyRows(2);
    // Identities keep growing across a clear, so an old id never names a new row.
    EXPECT_GT(after[0], more[0]);
    for (RowId old : {ids[0], ids[1], ids[2], more[0]}) {
        EXPECT_EQ(table.PositionOf(old), -1);
        EXPECT_FALSE(table.SetCellById(old, kColTitle, "x"));
    }
    EXPECT_FALSE(table.RowsById({ids[0]})[0]);
    EXPECT_EQ(table.PositionOf(after[1]), 1);
    EXPECT_EQ(table.Column(kColTitle), (std::vector<std::string>{"", ""}));
}

// Removed rows are gone by identity; the rest keep theirs, their cells and
// their order, also after a sort and with rows appended later.
TEST_F(ItemTableTest, RemovedRowsAreGoneAndTheOthersKeepTheirIdentities) {
    ASSERT_TRUE(table.Reorder({2, 0, 1}));
    // The count is of rows actually removed: the duplicate ids[0] counts once and the unknown 9999
    // counts as nothing, giving 1.
    EXPECT_EQ(table.RemoveRows({ids[0], ids[0], 9999}), 1);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"t2", "t1"}));
    EXPECT_EQ(table.PositionOf(ids[0]), -1);
    EXPECT_FALSE(table.SetCellById(ids[0], kColTitle, "late"));
    // Removing "t0" from position 1 moves "t1" up from 2 to 1, while "t2" stays at 0.
    EXPECT_EQ(table.PositionOf(ids[2]), 0);
    EXPECT_EQ(table.PositionOf(ids[1]), 1);
    EXPECT_TRUE(table.SetCellById(ids[1], kColTitle, "w1"));
    const std::vector<RowId> added = table.AppendEmptyRows(1);
    EXPECT_EQ(table.PositionOf(added[0]), 2);
    EXPECT_EQ(table.RemoveRows({ids[2]}), 1);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"w1", ""}));
    // Removing the row at position 0 moves both survivors up by one.
    EXPECT_EQ(table.PositionOf(added[0]), 1);
    EXPECT_EQ(table.RemoveRows({}), 0);
}

}  // namespace
}  // namespace dp::tests
