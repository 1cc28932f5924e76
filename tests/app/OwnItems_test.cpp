// The tab of the seller's own items: paste, times, plan, table, export; the
// list kept in the store across a restart; a refused paste changes nothing;
// the grid marks the cells of the own items.
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <fstream>

#include "Screenshots.h"
#include "WindowFixture.h"
#include "app/AnalysisPage.h"
#include "app/CellItemsDialog.h"
#include "app/OwnItemsPage.h"
#include "app/QtText.h"
#include "app/SlotGridView.h"
#include "plan/PlanCalendar.h"
#include "plan/PlanExport.h"
#include "store/CollectionStore.h"
#include "support/TestClock.h"
#include "text/Clock.h"
#include "text/Cp936.h"
#include "text/MessageBox.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

SystemTime MarketMoment(int y, int mo, int d, int h, int mi) {
    return std::chrono::system_clock::time_point(
        std::chrono::seconds(UnixSecondsFromMarketTime(MakeDateTime(y, mo, d, h, mi))));
}

class OwnItemsTest : public WindowFixture {
  protected:
    void SetUp() override {
        dataDir = fs::temp_directory_path() /
                  ("dp_ownitems_" + std::to_string(ProcessId()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        MakeWindow();
        tabs = Find<QTabWidget>("高级选择夹1");
        page = window->findChild<app::OwnItemsPage*>();
        text = Find<QPlainTextEdit>("我的宝贝列表");
        table = Find<QTableWidget>("计划表");
    }
    void TearDown() override {
        WindowFixture::TearDown();
        fs::remove_all(dataDir);
    }

    void Click(const char* name) {
        auto* button = Find<QPushButton>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(FileWorkDone());  // an export or import the click started
    }

    QStringList Column(int c) const {
        QStringList out;
        for (int r = 0; r < table->rowCount(); ++r)
            out << table->item(r, c)->text();
        return out;
    }

    // Sunday 13 December 2026, 10:00 in the marketplace.
    TestClock clock{TestClock::Mode::Manual, MarketMoment(2026, 12, 13, 10, 0)};
    fs::path dataDir;
    QTabWidget* tabs = nullptr;
    app::OwnItemsPage* page = nullptr;
    QPlainTextEdit* text = nullptr;
    QTableWidget* table = nullptr;
};

TEST_F(OwnItemsTest, TabAndControlsCarryTheirNames) {
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QStringLiteral("page5"));
    const int index = tabs->indexOf(page);
    EXPECT_EQ(tabs->tabText(index), U("  【5】我的宝贝  "));
    EXPECT_EQ(text->accessibleName(), U("我的宝贝列表"));
    EXPECT_EQ(table->accessibleName(), U("我的宝贝计划"));
    EXPECT_FALSE(table->tabKeyNavigation());
    EXPECT_TRUE(table->isSortingEnabled());
    for (const char* name : {"按钮导入我的宝贝", "按钮查询我的宝贝", "按钮重新查询我的宝贝",
                             "按钮生成计划", "按钮导出计划", "按钮导出日历"})
        EXPECT_FALSE(Find<QPushButton>(name)->accessibleName().isEmpty()) << name;
    // The history tab, when opened, goes before this one.
    window->OpenHistory(dataDir);
    EXPECT_EQ(tabs->indexOf(page), index + 1);
    EXPECT_EQ(tabs->tabText(index), U("  【4】历史记录  "));
}

// The plan's columns fit what a later plan shows, not only the first one;
// the titles keep a width the seller set.
TEST_F(OwnItemsTest, PlanColumnsFitEachPlanButKeepTheSellersWidths) {
    tabs->setCurrentWidget(page);
    text->setPlainText(U("620000000001\n620000000002\n"));
    ASSERT_TRUE(page->ReadList());
    Click("按钮生成计划");
    page->SetTimes(
        {{"620000000001", "2026-12-13 22:05:00"}, {"620000000002", "2026-12-15 03:10:00"}});
    Click("按钮生成计划");
    ASSERT_EQ(table->rowCount(), 2);
    const QFontMetrics metrics(table->font());
    for (int c = 0; c < kPlanColumnCount - 1; ++c)
        for (int r = 0; r < table->rowCount(); ++r)
            EXPECT_LT(metrics.horizontalAdvance(table->item(r, c)->text()), table->columnWidth(c))
                << r << "," << c;

    // The titles' width, set by the seller, stays; a time cut by the seller's
    // (or the remembered layout's) narrow column is shown whole again.
    table->horizontalHeader()->resizeSection(1, 40);
    table->horizontalHeader()->resizeSection(4, 40);
    Click("按钮生成计划");
    EXPECT_EQ(table->columnWidth(1), 40);
    EXPECT_LT(metrics.horizontalAdvance(table->item(0, 4)->text()), table->columnWidth(4));
}

TEST_F(OwnItemsTest, PasteTimesPlanSortAndExport) {
    tabs->setCurrentWidget(page);
    text->setPlainText(
        U("https://item.taobao.com/item.htm?id=620000000003\n"
          "620000000001\t连衣裙 夏季\n"
          "价格 39.00\n"
          "620000000002  半身裙\n"));
    ASSERT_TRUE(page->ReadList());
    EXPECT_EQ(page->Items().size(), 3u);
    EXPECT_TRUE(Find<QLabel>("我的宝贝状态")->text().contains(U("第3行")));
    // As the lookups end: one already in the best hour, one at night, one failed.
    page->SetTimes({{"620000000001", "2026-12-13 22:05:00"},
                    {"620000000002", "2026-12-15 03:10:00"},
                    {"620000000003", "连接错误！"}});
    // One competitor, at night, so the grid has a basis and the same order.
    ItemTable& items = window->Table();
    const RowId competitor = items.AppendEmptyRows(1)[0];
    items.SetCellById(competitor, kColItemId, "900000000001");
    items.SetCellById(competitor, kColDelist, "2026-12-16 03:00:00");
    items.SetCellById(competitor, kColCount, "7");
    Click("按钮生成计划");
    ASSERT_EQ(table->rowCount(), 3);
    table->sortItems(0);
    EXPECT_EQ(Column(0), (QStringList{U("620000000001"), U("620000000002"), U("620000000003")}));
    // The unknown one is placed as well: relisting fixes its time.
    EXPECT_EQ(Column(5), (QStringList{U("保持"), U("重新上架"), U("重新上架")}));
    EXPECT_EQ(table->item(1, 3)->text(), U("星期一 22:30"));
    EXPECT_EQ(table->item(1, 4)->text(), U("2026-12-14 22:30:00"));
    EXPECT_EQ(table->item(2, 3)->text(), U("星期二 22:30"));
    EXPECT_TRUE(table->item(2, 6)->text().startsWith(U("下架时间未知，按计划后得分")));
    EXPECT_TRUE(Find<QLabel>("计划摘要")
                    ->text()
                    .startsWith(U("保持1件，重新上架1件，另有下架时间未知的1件一并安排；平均得分")))
        << Find<QLabel>("计划摘要")->text().toStdString();

    // The current time reads as the suggestion does; the tooltip has it whole.
    EXPECT_EQ(Column(2), (QStringList{U("星期日 22:05"), U("星期二 03:10"), U("连接错误！")}));
    EXPECT_EQ(table->item(0, 2)->toolTip(), U("2026-12-13 22:05:00\n查于 12-13 10:00"));

    // By the relist moment the kept row goes last, in either order.
    table->sortItems(4, Qt::AscendingOrder);
    EXPECT_EQ(Column(0), (QStringList{U("620000000002"), U("620000000003"), U("620000000001")}));
    table->sortItems(4, Qt::DescendingOrder);
    EXPECT_EQ(Column(0), (QStringList{U("620000000003"), U("620000000002"), U("620000000001")}));

    // The export follows the table's order, is named for the keyword and ends
    // with the basis of the grid; the outcome line confirms it.
    Find<QLineEdit>("编辑框1")->setText(U("连衣裙"));
    const QString path = QString::fromStdString((dataDir / "plan.csv").string());
    dialogs->SetNextFileName(path);
    Click("按钮导出计划");
    ASSERT_EQ(dialogs->saveRequests.size(), 1);
    EXPECT_EQ(dialogs->saveRequests[0].startPath, U("连衣裙-plan.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    DelistPlan shown = page->Plan();
    shown.rows.clear();
    for (const QString& id : Column(0)) {
        for (const PlanRow& row : page->Plan().rows)
            if (row.itemId == id.toStdString())
                shown.rows.push_back(row);
    }
    const std::string basis = window->findChild<app::AnalysisPage*>()->BasisText();
    ASSERT_TRUE(basis.starts_with("依据："));
    EXPECT_EQ(file.readAll().toStdString(), PlanCsvContent(shown, basis));
    EXPECT_TRUE(dialogs->messages.isEmpty());
    EXPECT_EQ(Find<QLabel>("结果行")->text(), U("已导出计划（3件宝贝和依据）到 plan.csv"));

    // The reminders: one per relisted item.
    const QString ics = QString::fromStdString((dataDir / "plan.ics").string());
    dialogs->SetNextFileName(ics);
    Click("按钮导出日历");
    ASSERT_EQ(dialogs->saveRequests.size(), 2);
    EXPECT_EQ(dialogs->saveRequests[1].startPath, U("连衣裙-plan.ics"));
    QFile calendar(ics);
    ASSERT_TRUE(calendar.open(QIODevice::ReadOnly));
    EXPECT_EQ(calendar.readAll().toStdString(), PlanCalendarContent(shown));
    EXPECT_EQ(Find<QLabel>("结果行")->text(),
              U("已导出日历：2个重新上架提醒（提前10分钟）到 plan.ics"));
    QCoreApplication::processEvents();
    QImage(window->grab().toImage()).save(ScreenshotPath("own-items-opening-size.png"));
    window->resize(1920, 1080);
    QCoreApplication::processEvents();
    QImage(window->grab().toImage()).save(ScreenshotPath("own-items-1920.png"));
}

// An import into a list asks whether to add to it or replace it; Cancel
// keeps the list. The title column stays with its id, and the line the file
// had without an id is named.
TEST_F(OwnItemsTest, ImportAsksToAddOrReplace) {
    const fs::path file = dataDir / "mine.csv";
    {
        std::ofstream out(file, std::ios::binary);
        out << "宝贝名称,商品ID\r\n围巾,620000000002\r\n价格,abc\r\n";
    }
    const struct {
        int answer;
        std::vector<std::string> ids;
    } cases[] = {
        {kMessageResultCancel, {"620000000001"}},
        {kMessageResultOk, {"620000000001", "620000000002"}},
        {kMessageResultOther, {"620000000002"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        text->setPlainText(U("620000000001  连衣裙\n"));
        ASSERT_TRUE(page->ReadList());
        dialogs->messages.clear();
        dialogs->SetNextAnswer(c.answer);
        dialogs->SetNextOpenFileName(QString::fromStdString(file.string()));
        Click("按钮导入我的宝贝");
        // The file is read off the UI thread; the question comes when it is in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->messages.isEmpty(); }, 10000));
        ASSERT_EQ(dialogs->messages.size(), 1);
        EXPECT_EQ(dialogs->messages[0].buttons, kMessageTwoChoicesQuestion);
        std::vector<std::string> ids;
        for (const OwnItem& item : page->Items())
            ids.push_back(item.itemId);
        EXPECT_EQ(ids, c.ids);
        if (c.answer == kMessageResultCancel)
            continue;
        EXPECT_EQ(page->Items().back().title, "围巾");
        EXPECT_TRUE(Find<QLabel>("我的宝贝状态")->text().contains(U("第3行")))
            << Find<QLabel>("我的宝贝状态")->text().toStdString();
    }
}

TEST_F(OwnItemsTest, TooManyIdsAreRefusedAndTheListStays) {
    text->setPlainText(U("620000000001\n"));
    ASSERT_TRUE(page->ReadList());
    QString many;
    for (int i = 0; i < 2001; ++i)
        many += QString::number(100000000 + i) + U("\n");
    text->setPlainText(many);
    Click("按钮生成计划");
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].text.contains(U("2001")));
    EXPECT_EQ(page->Items().size(), 1u);
}

TEST_F(OwnItemsTest, TheListComesBackAfterARestart) {
    window->OpenHistory(dataDir);
    text->setPlainText(U("620000000001\t连衣裙\n620000000002\n"));
    ASSERT_TRUE(page->ReadList());
    page->SetTimes({{"620000000001", "2026-12-13 21:05:00"}});
    window.reset();
    MakeWindow();
    window->OpenHistory(dataDir);
    ASSERT_TRUE(FileWorkDone());
    page = window->findChild<app::OwnItemsPage*>();
    ASSERT_EQ(page->Items().size(), 2u);
    EXPECT_EQ(page->Items()[0].title, "连衣裙");
    EXPECT_EQ(page->Items()[0].delistText, "2026-12-13 21:05:00");
    EXPECT_TRUE(Find<QPlainTextEdit>("我的宝贝列表")->toPlainText().contains(U("620000000002")));
}

TEST_F(OwnItemsTest, GridMarksTheCellsOfOwnItemsAndLeavesThemOutOfTheSums) {
    ItemTable& items = window->Table();
    const std::vector<RowId> ids = items.AppendEmptyRows(2);
    items.SetCellById(ids[0], kColItemId, "620000000001");  // the seller's own
    items.SetCellById(ids[0], kColDelist, "2026-12-13 21:05:00");
    items.SetCellById(ids[0], kColCount, "500");
    items.SetCellById(ids[1], kColItemId, "900000000001");
    items.SetCellById(ids[1], kColDelist, "2026-12-13 21:30:00");
    items.SetCellById(ids[1], kColCount, "7");
    text->setPlainText(U("620000000001\n"));
    ASSERT_TRUE(page->ReadList());
    page->SetTimes({{"620000000001", "2026-12-13 21:05:00"}});
    window->Runner().RowsArrivedComplete();
    tabs->setCurrentIndex(1);
    auto* analysis = window->findChild<app::AnalysisPage*>();
    ASSERT_TRUE(analysis->Built());
    EXPECT_EQ(analysis->Analysis().ownItemsAmongRows, 1);
    EXPECT_EQ(analysis->Analysis().totalSum, 7);
    EXPECT_NE(analysis->BasisText().find("其中我的宝贝1件，未计入竞品"), std::string::npos)
        << analysis->BasisText();
    auto* grid = Find<QTableWidget>("超级列表框2");
    EXPECT_EQ(grid->item(22, 1)->data(app::kOwnRole).toInt(), 1);
    EXPECT_TRUE(grid->item(22, 1)->toolTip().contains(U("620000000001")));
    EXPECT_EQ(grid->item(22, 2)->data(app::kOwnRole).toInt(), 0);
    // The drill-down lists the own item too, marked.
    analysis->OpenCell(1, 21);
    auto* dialog = window->findChild<app::CellItemsDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->Table()->rowCount(), 2);
    dialog->Table()->sortItems(0);
    QStringList marks;
    for (int r = 0; r < 2; ++r)
        marks << dialog->Table()->item(r, 0)->text();
    EXPECT_TRUE(marks.contains(U("我的")));
}

}  // namespace
}  // namespace dp::tests
