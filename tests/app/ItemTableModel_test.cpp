// The Qt adapter over the item table: a consistent model while rows are
// appended, written from other threads, reordered and cleared.
#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <thread>
#include <vector>

#include "app/ItemTableModel.h"
#include "app/QtText.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

TEST(ItemTableModelTest, StaysConsistentThroughEveryKindOfChange) {
    ItemTable table;
    app::ItemTableRelay relay;
    table.SetListener(&relay);
    app::ItemTableModel model(table, relay);
    // In Fatal mode the tester aborts at the first broken model rule, so every change below is
    // checked as it happens.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    const std::vector<RowId> ids = table.AppendEmptyRows(48);
    EXPECT_EQ(model.rowCount(), 48);
    table.SetCellById(ids[3], kColTitle, "连衣裙");
    // qWait(0) lets pending events run before the cell is read through the model.
    QTest::qWait(0);
    EXPECT_EQ(model.data(model.index(3, kColTitle)).toString(), QString::fromUtf8("连衣裙"));
    EXPECT_EQ(model.data(model.index(3, kColTitle + 1)).toString(), QString());

    // Reversing 48 rows maps row i to 47 - i, so the title set on row 3 is found at 44.
    std::vector<int> reversed(48);
    for (int i = 0; i < 48; ++i)
        reversed[i] = 47 - i;
    ASSERT_TRUE(table.Reorder(reversed));
    EXPECT_EQ(model.data(model.index(44, kColTitle)).toString(), QString::fromUtf8("连衣裙"));

    table.DeleteAllRows();
    EXPECT_EQ(model.rowCount(), 0);
    table.AppendEmptyRows(5);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.headerData(6, Qt::Horizontal).toString(), QString::fromUtf8("下架时间"));
}

// Four threads write 25 rows each, taking every fourth index from 0 to 3, so each of the 100 rows
// gets its number once.
TEST(ItemTableModelTest, WritesFromWorkersBecomeFewRefreshesOnTheUiThread) {
    ItemTable table;
    app::ItemTableRelay relay;
    table.SetListener(&relay);
    app::ItemTableModel model(table, relay);
    const std::vector<RowId> ids = table.AppendEmptyRows(100);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int i = t; i < 100; i += 4) {
                table.SetCellById(ids[i], kColNumber, std::to_string(i + 1));
            }
        });
    }
    for (auto& w : workers)
        w.join();
    // None of those writes reaches the model before the UI thread's event loop turns, and then
    // they arrive as one to four dataChanged signals.
    EXPECT_EQ(changed.count(), 0);  // nothing reaches the model off its thread
    QTest::qWait(0);
    ASSERT_GE(changed.count(), 1);
    EXPECT_LE(changed.count(), 4);
    // Row 99 was written with i = 99, so its number is 100.
    EXPECT_EQ(model.data(model.index(99, kColNumber)).toString(), QStringLiteral("100"));
}

TEST(ItemTableModelTest, LateWritesAfterTheModelIsGoneReachNobody) {
    ItemTable table;
    app::ItemTableRelay relay;
    table.SetListener(&relay);
    const std::vector<RowId> ids = table.AppendEmptyRows(10);
    {
        app::ItemTableModel model(table, relay);
        table.SetCellById(ids[0], kColPage, "1");
    }
    // The write lands in the table although no model is listening any more.
    std::thread late([&] { table.SetCellById(ids[1], kColPage, "2"); });
    late.join();
    QTest::qWait(0);  // a refresh queued for the destroyed model is dropped
    EXPECT_EQ(table.Cell(1, kColPage), "2");
}

TEST(ItemTableModelTest, TheTenthColumnShowsTheKeywordOfTheRowsSearch) {
    ItemTable table;
    app::ItemTableRelay relay;
    table.SetListener(&relay);
    app::ItemTableModel model(table, relay);
    RowOrigin origin;
    origin.keyword = "连衣裙";
    table.AppendEmptyRows(1, origin);
    // The row's origin keyword fills a tenth column, after the item id.
    ASSERT_EQ(model.columnCount(), 10);
    EXPECT_EQ(model.headerData(8, Qt::Horizontal).toString(), QString::fromUtf8("商品ID"));
    EXPECT_EQ(model.headerData(9, Qt::Horizontal).toString(), QString::fromUtf8("关键词"));
    EXPECT_EQ(model.data(model.index(0, 9)).toString(), QString::fromUtf8("连衣裙"));
}

TEST(ItemTableModelTest, NumberColumnsAlignOnTheirLastDigit) {
    ItemTable table;
    app::ItemTableRelay relay;
    table.SetListener(&relay);
    app::ItemTableModel model(table, relay);
    table.AppendEmptyRows(1);
    for (int c = 0; c < kItemColumnCount; ++c) {
        SCOPED_TRACE(c);
        // Only number, page, price and count are right-aligned, and each header uses the same
        // alignment as its cells.
        const bool number = c == kColNumber || c == kColPage || c == kColPrice || c == kColCount;
        const auto cell =
            model.data(model.index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>();
        const auto head =
            model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
        EXPECT_EQ(cell & Qt::AlignHorizontal_Mask, number ? Qt::AlignRight : Qt::AlignLeft);
        EXPECT_EQ(head, cell);
    }
}

TEST(QtTextTest, GbkRoundTripsThroughQString) {
    const std::string gbk = "付款数/收货数 ABC ￥39.00";
    // Text passed through FromUtf8 and back through ToUtf8 comes out byte for byte as it went in,
    // fullwidth currency sign included.
    const QString text = app::FromUtf8(gbk);
    EXPECT_EQ(text, QString::fromUtf8("付款数/收货数 ABC ￥39.00"));
    EXPECT_EQ(app::ToUtf8(text), gbk);
}

}  // namespace
}  // namespace dp::tests
