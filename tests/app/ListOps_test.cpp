// Header clicks sort the item table; the export button writes it through the
// save dialog.
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "WindowFixture.h"
#include "app/QtPath.h"
#include "app/QtText.h"
#include "listops/CsvImport.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

// Fixture for the item table's sorting and export; `SetUp` builds a new window for each test, so
// rows added in one test never reach another.
class ListOpsTest : public WindowFixture {
  protected:
    void SetUp() override { MakeWindow(); }

    // Fills only number, page, title and count; the value-initialised array leaves every other
    // column as nullptr, and the export test below expects those columns as empty fields.
    void AddRow(const std::string& number, const std::string& title, const std::string& count) {
        ItemTable& table = window->Table();
        const RowId id = table.AppendEmptyRows(1).front();
        // `cells` holds addresses, so `page` and the three parameters must stay alive until
        // `SetCellsById` returns.
        const std::string page = "1";
        std::array<const std::string*, kItemColumnCount> cells{};
        cells[kColNumber] = &number;
        cells[kColPage] = &page;
        cells[kColTitle] = &title;
        cells[kColCount] = &count;
        table.SetCellsById(id, cells);
    }
    // Reads through the view's model, so it sees the order shown after sorting, not the order the
    // rows were appended in.
    QString Cell(int row, int column) const {
        auto* view = Find<QTableView>("超级列表框1");
        return view->model()->data(view->model()->index(row, column)).toString();
    }
    // Clicks the middle of the section in viewport coordinates: a section at 40 with width 40
    // gives x = 60. The real click makes the header's own click handling do the sorting.
    void ClickHeader(int column) {
        QHeaderView* header = Find<QTableView>("超级列表框1")->horizontalHeader();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
};

TEST_F(ListOpsTest, HeaderClicksSortWholeRowsAlternatingDirection) {
    AddRow("1", "甲", "5");
    AddRow("2", "乙", "30");
    AddRow("3", "丙", "12");
    // Counts 5, 30, 12 must sort as numbers, giving 5, 12, 30; compared as text they would give
    // 12, 30, 5.
    ClickHeader(kColCount);  // first click: ascending
    EXPECT_EQ(Cell(0, kColCount), QStringLiteral("5"));
    EXPECT_EQ(Cell(1, kColCount), QStringLiteral("12"));
    EXPECT_EQ(Cell(2, kColCount), QStringLiteral("30"));
    // Row 1 now holds count 12, which was added with number 3, so the whole row moved.
    EXPECT_EQ(Cell(1, kColNumber), QStringLiteral("3"));  // 序号 travels with its row
    EXPECT_EQ(Cell(1, kColTitle), U("丙"));
    // The direction flips on every click, whichever column is clicked, so a first click on a
    // second column still sorts descending.
    ClickHeader(kColNumber);  // second click, another column: descending
    EXPECT_EQ(Cell(0, kColNumber), QStringLiteral("3"));
    EXPECT_EQ(Cell(2, kColNumber), QStringLiteral("1"));
}

TEST_F(ListOpsTest, SelectionAndCurrentRowFollowTheirItemAndTheHeaderShowsTheDirection) {
    AddRow("1", "甲", "5");
    AddRow("2", "乙", "30");
    AddRow("3", "丙", "12");
    auto* view = Find<QTableView>("超级列表框1");
    QHeaderView* header = view->horizontalHeader();
    // The header shows no direction before any header click.
    EXPECT_FALSE(header->isSortIndicatorShown());
    // The seller selects the item numbered 1, in the first row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, kColTitle)).center());
    ASSERT_EQ(view->selectionModel()->selectedRows().size(), 1);

    // One header click: the column clicked, the direction the header must show, and the row where
    // item 1 must then be.
    struct Step {
        int column;
        Qt::SortOrder order;  // the counter's direction
        int rowOfItem1;
    };
    // The directions alternate across all four clicks. Item 1 has both the smallest number and the
    // smallest count, so it sits in row 0 when ascending and in row 2 when descending, for either
    // column.
    const Step steps[] = {
        {kColCount, Qt::AscendingOrder, 0},    // 5 12 30
        {kColCount, Qt::DescendingOrder, 2},   // 30 12 5
        {kColNumber, Qt::AscendingOrder, 0},   // 1 2 3
        {kColNumber, Qt::DescendingOrder, 2},  // 3 2 1
    };
    for (const Step& step : steps) {
        ClickHeader(step.column);
        SCOPED_TRACE(step.column);
        // An `ASSERT` ends the loop at the first misplaced item, so later steps don't report
        // failures that follow from it.
        ASSERT_EQ(Cell(step.rowOfItem1, kColNumber), QStringLiteral("1"));
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected[0].row(), step.rowOfItem1);
        EXPECT_EQ(view->currentIndex().row(), step.rowOfItem1);
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), step.column);
        EXPECT_EQ(header->sortIndicatorOrder(), step.order);
    }
}

TEST_F(ListOpsTest, ExportWritesThroughTheSaveDialogAndRemembersThePath) {
    // The comma inside the title forces the CSV writer to quote that field.
    AddRow("1", "连衣裙,夏", "5");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    // The path must be set before the click, because the dialog is asked for it during the click.
    dialogs->SetNextFileName(path);
    auto* button = Find<QPushButton>("按钮导出");
    QTest::mouseClick(button, Qt::LeftButton);
    // The file is read only after `FileWorkDone` returns true.
    ASSERT_TRUE(FileWorkDone());
    ASSERT_EQ(dialogs->saveRequests.size(), 1);
    EXPECT_EQ(dialogs->saveRequests[0].filter, U("EXCEL文件（*.csv）"));
    EXPECT_EQ(dialogs->saveRequests[0].defaultSuffix, QStringLiteral("csv"));
    // The first export has no earlier path, so the dialog starts with none.
    EXPECT_TRUE(dialogs->saveRequests[0].startPath.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // With each row's keyword and collection time (none here), so the file
    // read back on 【4】 keeps them.
    const std::string expected =
        "序号,页数,标题,促销价,付款数/收货数,卖家账号,下架时间,商品网址,商品ID,关键词,采集时间"
        "\r\n1,1,\"连衣裙,夏\",,5,,,,,,\r\n";
    // The expected text is written in UTF-8 and converted, then compared byte for byte. The header
    // and the row both have 11 fields, and each line ends in CR LF.
    EXPECT_EQ(bytes.toStdString(), Utf8ToGbkText(expected));  // the file is GBK
    // Reading the file back must find the collection-time column, even though that field is empty.
    EXPECT_TRUE(ImportItemCsv(app::ToPath(path)).hasCollectedColumn);
    EXPECT_TRUE(dialogs->messages.isEmpty());

    // Cancel writes nothing; the next dialog starts with the chosen path.
    dialogs->SetNextFileName(QString());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(FileWorkDone());
    // The cancelled dialog is still recorded as a request, with no message shown.
    ASSERT_EQ(dialogs->saveRequests.size(), 2);
    EXPECT_EQ(dialogs->saveRequests[1].startPath, path);
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(ListOpsTest, AnExportThatCannotBeWrittenSaysSo) {
    QTemporaryDir dir;
    // Nothing creates the "missing" folder inside the temporary folder, so opening the file for
    // writing fails.
    const QString path = dir.filePath(QStringLiteral("missing/out.csv"));
    dialogs->SetNextFileName(path);
    QTest::mouseClick(Find<QPushButton>("按钮导出"), Qt::LeftButton);
    ASSERT_TRUE(FileWorkDone());
    ASSERT_EQ(dialogs->messages.size(), 1);
    // The error message includes the path it could not write.
    EXPECT_TRUE(dialogs->messages[0].text.contains(path));
}

}  // namespace
}  // namespace dp::tests
