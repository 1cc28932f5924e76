// The analysis page in the window: recommendations after completion, the
// grid that builds when completion arrives while the page is shown, the room
// it takes, the drill-down, the profile dialog and the export.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "Screenshots.h"
#include "WindowFixture.h"
#include "analysis/HeatScale.h"
#include "app/AnalysisPage.h"
#include "app/CellItemsDialog.h"
#include "app/ProfileDialog.h"
#include "app/QtText.h"
#include "app/SettingsFile.h"
#include "app/SlotGridView.h"
#include "app/UiFont.h"
#include "listops/GridExport.h"
#include "run/AnalysisSettings.h"
#include "store/UserFolders.h"
#include "support/TestClock.h"
#include "table/LookupFailure.h"
#include "text/Clock.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

// Builds a system-clock instant from a calendar time through UnixSecondsFromMarketTime, so the
// fixed clock lands on a known market wall time.
SystemTime MarketMoment(int y, int mo, int d, int h, int mi) {
    return std::chrono::system_clock::time_point(
        std::chrono::seconds(UnixSecondsFromMarketTime(MakeDateTime(y, mo, d, h, mi))));
}

// One table row as the tests set it: item id, delisting text and payment count; Fill derives the
// other cells from these.
struct Item {
    std::string id;
    std::string delist;
    std::string count;
};

// Tuesday 16 December 2025; the busy evening of Wednesday and an item of
// Thursday morning.
const std::vector<Item> kItems = {
    {"101", "2025-12-17 21:30:00", "500"},  {"102", "2025-12-17 21:05:00", "40"},
    {"103", "2025-12-17 20:10:00", "300"},  {"104", "2025-12-18 09:00:00", "7"},
    {"105", "2025-12-16 22:59:00", "1200"}, {"106", ConnectionErrorText(), "9"},
};

// Each test gets a fresh window over cleared settings, with the clock fixed at Tuesday 16 December
// 2025 10:00, and pointers to the tabs, the grid, the recommendation list and the analysis page.
class AnalysisPageTest : public WindowFixture {
  protected:
    // Test mode points QStandardPaths at test locations, so the settings these tests write and
    // clear are not the user's own.
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }

    void SetUp() override {
        // Cleared before MakeWindow so the window starts from default choices, not from a profile
        // or pick count saved by an earlier test.
        app::OpenSettings().clear();
        MakeWindow();
        tabs = Find<QTabWidget>("高级选择夹1");
        grid = Find<QTableWidget>("超级列表框2");
        list = Find<QListWidget>("推荐列表");
        page = window->findChild<app::AnalysisPage*>();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        // Cleared again after the window is gone, so choices saved during this test do not reach
        // the next one.
        app::OpenSettings().clear();
    }

    // Rows are numbered from 1 in the order given, so in kItems item 101 is number 1 and 102 is
    // number 2, the numbers the drill-down test expects.
    void Fill(const std::vector<Item>& items) {
        ItemTable& table = window->Table();
        const std::vector<RowId> ids = table.AppendEmptyRows(static_cast<int>(items.size()));
        for (size_t i = 0; i < items.size(); ++i) {
            table.SetCellById(ids[i], kColNumber, std::to_string(i + 1));
            table.SetCellById(ids[i], kColTitle, std::string("连衣裙 ") + items[i].id);
            table.SetCellById(ids[i], kColPrice, "39.00");
            table.SetCellById(ids[i], kColCount, items[i].count);
            table.SetCellById(ids[i], kColSeller, "seller");
            table.SetCellById(ids[i], kColDelist, items[i].delist);
            table.SetCellById(ids[i], kColAddress,
                              "http://item.example/item.htm?id=" + items[i].id);
            table.SetCellById(ids[i], kColItemId, items[i].id);
        }
    }

    // The recommendation lines in list order.
    QStringList Lines() const {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }

    // Fills kItems, signals completion, then shows the analysis tab; the grid must already be
    // built by then.
    void OpenFinished() {
        Fill(kItems);
        window->Runner().RowsArrivedComplete();
        tabs->setCurrentIndex(1);
        ASSERT_TRUE(page->Built());
    }

    // Enter on the cell of Wednesday 21-22; the list of its items, or null.
    QTableWidget* OpenWednesdayEvening() {
        // Row 22 is the hour 21-22 (row 0 holds the dates, hour h sits at row h+1) and column 2 is
        // Wednesday 12-17, since column 1 is Tuesday 12-16.
        grid->setCurrentCell(22, 2);
        QTest::keyClick(grid, Qt::Key_Return);
        auto* dialog = window->findChild<app::CellItemsDialog*>();
        return dialog ? dialog->Table() : nullptr;
    }

    // Being a member, the override is in place before SetUp builds the window, so the window
    // already sees Tuesday 10:00.
    ScopedClockOverride clock{[] { return MarketMoment(2025, 12, 16, 10, 0); }};
    QTabWidget* tabs = nullptr;
    QTableWidget* grid = nullptr;
    QListWidget* list = nullptr;
    app::AnalysisPage* page = nullptr;
};

TEST_F(AnalysisPageTest, OpenedAfterCompletionItListsTheRecommendations) {
    OpenFinished();
    EXPECT_TRUE(dialogs->messages.isEmpty());
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 3);
    // The busiest window of buyers (20:00-22:59) on the first three days
    // where no competitor delists in it (Tuesday's 22:00 and Wednesday's
    // 20:00 and 21:00 are busy).
    EXPECT_TRUE(
        lines[0].startsWith(U("1. 星期四 22时（下次 12-18）：本时段及前两小时：买家活跃度排第1")))
        << (lines[0]).toStdString();
    EXPECT_TRUE(lines[1].startsWith(U("2. 星期五 22时（下次 12-19）"))) << (lines[1]).toStdString();
    EXPECT_TRUE(lines[2].startsWith(U("3. 星期六 22时（下次 12-20）"))) << (lines[2]).toStdString();
    EXPECT_TRUE(Find<QLabel>("集中度")->text().contains(U("最拥挤的三天")));

    // Sums keep their texts; counts, colours and outlines come beside them.
    EXPECT_EQ(grid->item(22, 2)->text(), QStringLiteral("540"));
    EXPECT_EQ(grid->item(22, 2)->data(app::kCountRole).toInt(), 2);
    // Item 105 delists at 22:59 on Tuesday, row 23, column 1; its 1200 is the largest sum on the
    // grid, and this pins that cell's background colour.
    EXPECT_EQ(grid->item(23, 1)->text(), QStringLiteral("1200"));
    EXPECT_EQ(grid->item(23, 1)->background().color(), QColor(253, 231, 37));
    // Thursday 2-3 received no item, so its text is empty.
    EXPECT_EQ(grid->item(3, 3)->text(), QString());
    // Thursday 22-23 carries the first pick, matching the first recommendation line.
    EXPECT_EQ(grid->item(23, 3)->data(app::kPickRole).toInt(), 1);
    EXPECT_EQ(grid->item(0, 1)->text(), U("星期二/12-16"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), U("周二"));
    const QString tip = grid->item(22, 2)->toolTip();
    EXPECT_TRUE(tip.contains(U("件数：2"))) << (tip).toStdString();
    EXPECT_TRUE(tip.contains(U("下架 2025-12-17 21:30"))) << (tip).toStdString();

    // The seller asks for more places: one per day first.
    Find<QSpinBox>("推荐个数")->setValue(8);
    // Asking for eight places makes the list eight lines long at once.
    ASSERT_EQ(list->count(), 8);
    EXPECT_TRUE(list->item(7)->text().startsWith(U("8. 星期四 21时（下次 12-18）")))
        << (list->item(7)->text()).toStdString();
    EXPECT_EQ(Find<QSpinBox>("推荐个数")->maximum(), 200);
    // The line under the list stays clear of the buttons.
    auto* line = Find<QLabel>("集中度");
    QCoreApplication::processEvents();
    // The label's bottom must sit at or above the export button's top.
    EXPECT_LE(line->geometry().bottom(), Find<QPushButton>("按钮导出分析")->geometry().top());
    EXPECT_TRUE(window->grab().save(ScreenshotPath("analysis.png")));
}

// Showing the page before completion gives one warning and an empty grid; completion then fills
// the shown page without a second warning.
TEST_F(AnalysisPageTest, CompletionWhileThePageIsShownBuildsAtOnce) {
    tabs->setCurrentIndex(1);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, U("太心急啦！数据还没采集完毕！"));
    EXPECT_TRUE(grid->item(0, 1)->text().isEmpty());
    Fill(kItems);
    window->Runner().RowsArrivedComplete();
    EXPECT_EQ(grid->item(0, 1)->text(), U("星期二/12-16"));
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(dialogs->messages.size(), 1);
}

TEST_F(AnalysisPageTest, NoCountedItemSaysSo) {
    // An empty delisting text leaves the one item uncounted, so nothing can be recommended.
    Fill({{"1", "", "5"}});
    window->Runner().RowsArrivedComplete();
    tabs->setCurrentIndex(1);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), app::FromUtf8(NothingToRecommendText()));
    // Every day and hour cell (rows 1 to 24, columns 1 to 7) keeps the background of an empty
    // cell.
    for (int r = 1; r < 25; ++r)
        for (int c = 1; c < 8; ++c)
            EXPECT_EQ(grid->item(r, c)->background().color(), QColor(240, 240, 240));
}

TEST_F(AnalysisPageTest, At1280By800AllHoursAndDaysShowWithoutScrolling) {
    OpenFinished();
    window->resize(1280, 800);
    // The resize is applied by the window system later, so the test waits for it before checking
    // the layout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(1280, 800); }));
    QCoreApplication::processEvents();
    auto* view = static_cast<app::SlotGridView*>(grid);
    EXPECT_TRUE(view->AllRowsFit());
    const QRect shown = grid->viewport()->rect();
    // Column 7 is the last day; each of its 25 cells, the date row included, must lie inside the
    // viewport.
    for (int r = 0; r < 25; ++r) {
        const QRect cell = grid->visualRect(grid->model()->index(r, 7));
        EXPECT_TRUE(shown.contains(cell)) << r << " " << cell.y() << "+" << cell.height();
    }
    EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(grid->font().pixelSize(), 14);
    // The list and the concentration line stand beside the grid, in view.
    const QRect listPlace(list->mapTo(window.get(), QPoint(0, 0)), list->size());
    EXPECT_TRUE(window->rect().contains(listPlace));
    // The list's left edge lies at or right of the grid's right edge, both measured in the
    // window's coordinates.
    EXPECT_GE(listPlace.left(), grid->mapTo(window.get(), QPoint(grid->width(), 0)).x());
    EXPECT_TRUE(window->grab().save(ScreenshotPath("analysis-1280x800.png")));
}

TEST_F(AnalysisPageTest, AtTheSmallestSizeTheDateRowStaysInView) {
    OpenFinished();
    // A second view named 时间段 lies over the grid and keeps the date row while the grid scrolls.
    auto* frozen = grid->findChild<QTableView*>(U("时间段"));
    ASSERT_NE(frozen, nullptr);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_GT(grid->verticalScrollBar()->maximum(), 0);  // the smallest window scrolls
    EXPECT_TRUE(frozen->isVisible());
    // After scrolling to the bottom, the overlay still starts just under the frame and the column
    // header.
    EXPECT_EQ(frozen->geometry().top(), grid->frameWidth() + grid->horizontalHeader()->height());
    EXPECT_EQ(frozen->model()->index(0, 1).data().toString(), U("星期二/12-16"));
    // It shows only row 0, the dates; row 1 and below come from the grid itself.
    EXPECT_FALSE(frozen->isRowHidden(0));
    EXPECT_TRUE(frozen->isRowHidden(1));
    // The last hour is in view below it.
    const QRect last = grid->visualRect(grid->model()->index(24, 1));
    EXPECT_LE(last.bottom(), grid->viewport()->height());
    // The last hour row, 23-24, ends inside the viewport and starts below the overlay, so the
    // overlay never covers it.
    EXPECT_GE(last.top(), frozen->height());
}

// The hour labels "0-1" .. "23-24" read whole at the opening size and
// maximised: the label column takes its width from the font.
TEST_F(AnalysisPageTest, TheHourLabelsReadWholeAtEverySize) {
    OpenFinished();
    // The opening size and a maximised size; each hour label's advance plus kCellTextMargins must
    // fit column 0.
    for (const QSize size : {QSize(867, 503), QSize(1920, 1080)}) {
        window->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }));
        QCoreApplication::processEvents();
        const QFontMetrics metrics(grid->font());
        for (int r = 1; r < 25; ++r) {
            const QString label = grid->item(r, 0)->text();
            EXPECT_LE(metrics.horizontalAdvance(label) + app::kCellTextMargins,
                      grid->columnWidth(0))
                << label.toStdString() << " at " << size.width();
        }
        EXPECT_TRUE(window->grab().save(ScreenshotPath(
            size.width() == 867 ? "grid-hours-867x503.png" : "grid-hours-1920x1080.png")));
    }
}

// With a font whose Latin letters are 0.6 em wide (as WenQuanYi's), not only
// with SimSun's half-width digits, every hour label fits its column whole.
TEST(SlotGridLabels, TheLabelColumnTakesItsWidthFromTheFont) {
    // A monospaced font at 16 pixels makes the hour labels wider than with half-width digits.
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(16);
    const QFontMetrics metrics(mono);
    QStringList labels = {U("时间段")};
    for (int h = 0; h < 24; ++h)
        labels << QStringLiteral("%1-%2").arg(h).arg(h + 1);
    // The width comes from the labels themselves, the 时间段 header and 0-1 to 23-24 alike.
    const int width = app::LabelColumnWidth(labels, metrics);
    for (const QString& label : labels) {
        EXPECT_LE(metrics.horizontalAdvance(label) + app::kCellTextMargins, width)
            << label.toStdString();
    }
}

// A column too narrow for "星期二/12-16" (Windows' fonts at the opening size)
// shows the date, which the header above does not give, not "星期二/…".
TEST(SlotGridDateRow, ANarrowColumnKeepsTheDateAndDropsTheDayName) {
    const QFontMetrics metrics(app::SlotGridView::DateRowFont(11));
    const QString text = U("星期二/12-16");
    const int fits = metrics.horizontalAdvance(text) + app::kCellTextMargins;
    const struct {
        int width;
        const char* shown;
    } cases[] = {
        {fits + 40, "星期二/12-16"}, {fits, "星期二/12-16"}, {fits - 1, "12-16"}, {20, "12-16"}};
    for (const auto& c : cases)
        EXPECT_EQ(app::FittedDateText(text, metrics, c.width), U(c.shown)) << c.width;
    // A text without a slash comes back whole, however narrow the column.
    EXPECT_EQ(app::FittedDateText(U("时间段"), metrics, 10), U("时间段"));
}

TEST_F(AnalysisPageTest, EnterOnACellListsExactlyItsItems) {
    OpenFinished();
    QTableWidget* items = OpenWednesdayEvening();
    ASSERT_NE(items, nullptr);
    // Wednesday 21-22 holds items 101 and 102, numbers 1 and 2 in the table.
    ASSERT_EQ(items->rowCount(), 2);
    std::set<QString> numbers;
    for (int r = 0; r < items->rowCount(); ++r)
        numbers.insert(items->item(r, 0)->text());
    EXPECT_EQ(numbers, (std::set<QString>{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(items->horizontalHeaderItem(5)->text(), U("下架时间"));
    // Sorted by payments, smallest first, then the address opens.
    items->sortItems(3, Qt::AscendingOrder);
    EXPECT_EQ(items->item(0, 3)->text(), QStringLiteral("40"));
    EXPECT_EQ(items->item(0, 5)->text(), QStringLiteral("2025-12-17 21:05:00"));
    auto* dialog = window->findChild<app::CellItemsDialog*>();
    // Row 0 after sorting is item 102, so its address is the one opened.
    dialog->OpenAddress(0);
    ASSERT_EQ(dialogs->openedUrls.size(), 1);
    EXPECT_EQ(dialogs->openedUrls[0].toString(),
              QStringLiteral("http://item.example/item.htm?id=102"));
    dialog->close();

    // A double-click on an empty cell opens an empty list.
    const QRect empty = grid->visualRect(grid->model()->index(5, 4));
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, empty.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, empty.center());
    QCoreApplication::processEvents();
    // The newest dialog is taken as the last one found.
    const auto open = window->findChildren<app::CellItemsDialog*>();
    ASSERT_FALSE(open.isEmpty());
    EXPECT_EQ(open.last()->Table()->rowCount(), 0);
}

TEST_F(AnalysisPageTest, ACellWhoseRowsWereClearedStillListsWhatItCounted) {
    // The drill-down reads the rows' other cells from the table when it
    // opens; rows cleared away since the build keep the payments and the
    // delisting time the grid counted them with.
    OpenFinished();
    // The rows go after the grid was built and before the drill-down opens.
    window->Table().DeleteAllRows();
    QTableWidget* items = OpenWednesdayEvening();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->rowCount(), 2);
    items->sortItems(3, Qt::AscendingOrder);
    EXPECT_EQ(items->item(0, 3)->text(), QStringLiteral("40"));
    EXPECT_EQ(items->item(0, 5)->text(), QStringLiteral("2025-12-17 21:05:00"));
    EXPECT_EQ(items->item(1, 3)->text(), QStringLiteral("500"));
    // Column 1, read from the table when the dialog opens, is empty now that the rows are gone.
    EXPECT_EQ(items->item(1, 1)->text(), QString());
}

TEST_F(AnalysisPageTest, TheSameItemCountsOnceUntilTheBoxIsCleared) {
    // Two rows with the same id 7 on Tuesday 12:10, which is row 13, column 1.
    Fill({{"7", "2025-12-16 12:10:00", "30"}, {"7", "2025-12-16 12:10:00", "30"}});
    window->Runner().RowsArrivedComplete();
    tabs->setCurrentIndex(1);
    auto* once = Find<QCheckBox>("同一商品只计一次");
    ASSERT_NE(once, nullptr);
    EXPECT_TRUE(once->isChecked());
    EXPECT_EQ(grid->item(13, 1)->text(), QStringLiteral("30"));
    once->setChecked(false);
    // Clearing the box rebuilds at once: both rows count, 30 + 30 = 60 with a count of 2.
    EXPECT_EQ(grid->item(13, 1)->text(), QStringLiteral("60"));
    EXPECT_EQ(grid->item(13, 1)->data(app::kCountRole).toInt(), 2);
}

TEST_F(AnalysisPageTest, TheSellersProfileIsKeptAndCanBeReset) {
    OpenFinished();
    Find<QPushButton>("按钮活跃度")->click();
    auto* dialog = window->findChild<app::ProfileDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Twenty-four equal figures of 1.
    std::array<double, 24> flat{};
    flat.fill(1);
    dialog->SetFigures(flat);
    dialog->accept();
    QCoreApplication::processEvents();
    QSettings settings = app::OpenSettings();
    // The stored profile is normalised: 1 out of a total of 24 gives 1/24 for each hour.
    EXPECT_DOUBLE_EQ(app::LoadActivityProfile(settings)[3], 1.0 / 24);
    // The batch command and the watch read the same choices from the same file.
    Find<QSpinBox>("推荐个数")->setValue(6);
    // The pick count just set and the profile are read back from the settings file in the default
    // config folder.
    const AnalysisSettings core = ReadAnalysisSettings(SettingsFileIn(DefaultConfigDir()));
    EXPECT_DOUBLE_EQ(core.profile[3], 1.0 / 24);
    EXPECT_EQ(core.picks, 6);
    // Back to three picks so the list is short again before its first line is checked.
    Find<QSpinBox>("推荐个数")->setValue(3);
    // Every hour counts alike now: the quiet night comes first, today's
    // already past at 10:00, so next week's.
    EXPECT_TRUE(list->item(0)->text().startsWith(U("1. 星期二 0时（下次 12-23）")))
        << (list->item(0)->text()).toStdString();

    Find<QPushButton>("按钮活跃度")->click();
    dialog = window->findChildren<app::ProfileDialog*>().last();
    // The restore-default button inside the second profile dialog.
    dialog->findChild<QPushButton*>(U("按钮恢复默认"))->click();
    dialog->accept();
    QCoreApplication::processEvents();
    EXPECT_EQ(app::LoadActivityProfile(settings), DefaultActivityProfile());
    // After a reset the profile equals the default and its key is removed, not written with
    // default values.
    EXPECT_FALSE(settings.contains(QStringLiteral("analysis/activityProfile")));
    EXPECT_TRUE(list->item(0)->text().startsWith(U("1. 星期四 22时（下次 12-18）")));
}

TEST_F(AnalysisPageTest, ExportWritesTheGridAsCsvOrPng) {
    OpenFinished();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto* button = Find<QPushButton>("按钮导出分析");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), U("导出分析"));

    // The file name the save dialog will return on the next click.
    const QString csv = dir.filePath(QStringLiteral("grid.csv"));
    dialogs->SetNextFileName(csv);
    button->click();
    // The export runs as a background file job, so the test waits for it before reading the file.
    ASSERT_TRUE(FileWorkDone());
    ASSERT_EQ(dialogs->saveRequests.size(), 1);
    EXPECT_TRUE(dialogs->saveRequests[0].filter.contains(QStringLiteral("*.png")));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The header, the 168 hours and the basis line.
    EXPECT_EQ(std::string(bytes.constData(), static_cast<size_t>(bytes.size())),
              GridCsvContent(page->Analysis(), page->BasisText()));
    // One header line, 7 days by 24 hours (168 lines) and one basis line give 170 line endings.
    EXPECT_EQ(bytes.count("\r\n"), 170);

    const QString png = dir.filePath(QStringLiteral("grid.png"));
    dialogs->SetNextFileName(png);
    button->click();
    ASSERT_TRUE(FileWorkDone());
    QImage image;
    ASSERT_TRUE(image.load(png, "PNG"));
    // The PNG has the size of the page's picture of the grid.
    EXPECT_EQ(image.size(), page->Picture().size());
    // The second save dialog opens at the path chosen the first time.
    EXPECT_EQ(dialogs->saveRequests[1].startPath, csv);

    // The folder missing does not exist in the temporary folder, so the write fails and a message
    // starting with 导出失败 appears.
    dialogs->SetNextFileName(dir.filePath(QStringLiteral("missing/grid.csv")));
    button->click();
    ASSERT_TRUE(FileWorkDone());
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(U("导出失败")))
        << (dialogs->messages[0].text).toStdString();
    // A PNG into the same missing folder fails the same way.
    dialogs->SetNextFileName(dir.filePath(QStringLiteral("missing/grid.png")));
    button->click();
    ASSERT_TRUE(FileWorkDone());
    ASSERT_EQ(dialogs->messages.size(), 2);
    EXPECT_TRUE(dialogs->messages[1].text.startsWith(U("导出失败")));
}

TEST_F(AnalysisPageTest, ExportToANameEndingInXlsxWritesAWorkbook) {
    OpenFinished();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString xlsx = dir.filePath(QStringLiteral("grid.xlsx"));
    dialogs->SetNextFileName(xlsx);
    Find<QPushButton>("按钮导出分析")->click();
    ASSERT_TRUE(FileWorkDone());
    ASSERT_EQ(dialogs->saveRequests.size(), 1);
    // The save dialog's filter also offers .xlsx.
    EXPECT_TRUE(dialogs->saveRequests[0].filter.contains(QStringLiteral("*.xlsx")));
    QFile file(xlsx);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(2), QByteArray("PK"));  // a zip archive, not the CSV text
    // Success shows no message.
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

}  // namespace
}  // namespace dp::tests
