// The history page on the real window: a finished press is kept, opened,
// compared, deleted; a file is imported; a broken store leaves the window
// working; the item export writes a workbook.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "Screenshots.h"
#include "SimWindowFixture.h"
#include "app/HistoryPage.h"
#include "app/QtText.h"
#include "app/program/PressCollect.h"
#include "listops/CsvExport.h"
#include "store/CollectionStore.h"
#include "table/LookupFailure.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

// The fixture gives each test its own data directory for the history store and removes it both
// before and after the test, so no test sees entries saved by another.
class HistoryTest : public SimWindowFixture {
  protected:
    void SetUp() override {
        SimWindowFixture::SetUp();
        // Joining the process id and the test's name keeps two test processes, or two tests in one
        // run, off the same store; the removal that follows clears anything an earlier run left in
        // that place.
        dataDir = fs::temp_directory_path() /
                  ("dp_history_" + std::to_string(ProcessId()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
    }
    void TearDown() override {
        // The base fixture is torn down first, so the directory is removed only after whatever
        // that teardown closes.
        SimWindowFixture::TearDown();
        fs::remove_all(dataDir);
    }

    // Opens the history page on this test's directory and waits for the store's file work, so the
    // page's first listing is complete when the test reads it; a timeout is recorded but the page
    // is still returned.
    app::HistoryPage* Open() {
        app::HistoryPage* history = window->OpenHistory(dataDir);
        EXPECT_TRUE(FileWorkDone());
        return history;
    }
    // The page's list after the store's jobs so far.
    void Settle() { ASSERT_TRUE(FileWorkDone()); }
    // Counts rows of the window's item table, not entries of the history list.
    int TableRows() const { return window->Table().RowCount(); }

    // Only keyword, start, end and items are set; the end is always sixty seconds after the start,
    // and every other info field keeps its default, which later tests override when conditions
    // matter.
    Collection Small(const char* keyword, int64_t started, std::vector<CollectedItem> items) {
        Collection c;
        c.info.keyword = keyword;
        c.info.startedUnix = started;
        c.info.endedUnix = started + 60;
        c.items = std::move(items);
        return c;
    }
    // The title is 标题 followed by the id, so Item("3", ...) gets 标题3; the page is fixed at 1.
    static CollectedItem Item(const char* id, const char* delist, const char* payments) {
        CollectedItem item;
        item.itemId = id;
        item.title = std::string("标题") + id;
        item.delistTime = delist;
        item.payments = payments;
        item.page = 1;
        return item;
    }

    fs::path dataDir;
};

TEST_F(HistoryTest, FinishedPressIsKeptAndOpensIntoTheTableAgain) {
    app::HistoryPage* history = Open();
    auto* tabs = Find<QTabWidget>("高级选择夹1");
    // In the order of their numbers: the history before the own items.
    ASSERT_EQ(6, tabs->count());
    EXPECT_EQ(U("  【4】历史记录  "), tabs->tabText(3));
    EXPECT_EQ(U("  【6】每周关注  "), tabs->tabText(5));
    // Opening a fresh, empty store raises no message.
    EXPECT_TRUE(dialogs->messages.isEmpty());

    app::PressCollect(*window, U("连衣裙"));
    ASSERT_TRUE(WaitForFlag("已结束"));
    // The listing reaches the page through the store's worker after the run ends, so the test
    // waits up to ten seconds for it instead of reading at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->Listed().size() == 1; }, 10000));
    const CollectionInfo info = history->Listed()[0];
    EXPECT_EQ("连衣裙", info.keyword);
    EXPECT_EQ(1, info.source);
    EXPECT_EQ(1, info.sort);
    EXPECT_EQ(3, info.pages);
    EXPECT_GT(info.itemCount, 100);
    EXPECT_EQ(info.itemCount, info.foundCount);
    auto* list = Find<QTableWidget>("历史列表");
    ASSERT_EQ(1, list->rowCount());
    EXPECT_EQ(U("连衣裙"), list->item(0, 1)->text());
    // A source of 1 is shown as 全网 in the list's third column.
    EXPECT_EQ(U("全网"), list->item(0, 2)->text());
    EXPECT_EQ(QString::number(info.itemCount), list->item(0, 4)->text());

    // Reopened in a new window on the same store, and appended after the
    // rows that are there.
    const ItemRow firstRow = window->Table().Row(0);
    // Dropping the window and building a new one on the same directory shows the entry was kept in
    // the store's file, not only in the old window.
    window.reset();
    MakeWindow();
    history = Open();
    ASSERT_EQ(1u, history->Listed().size());
    // With three empty rows in place, the reopened items start at index 3; the first of them
    // matches the earlier first row except its number, which becomes 4, one more than the three
    // rows before it.
    window->Table().AppendEmptyRows(3);
    Find<QTableWidget>("历史列表")->selectRow(0);
    QTest::mouseClick(Find<QPushButton>("按钮打开历史"), Qt::LeftButton);
    Settle();
    ASSERT_EQ(3 + info.itemCount, TableRows());
    ItemRow expected = firstRow;
    expected[kColNumber] = "4";
    EXPECT_EQ(expected, window->Table().Row(3));
    EXPECT_EQ(U("已结束"), window->FlagCaption());
}

TEST_F(HistoryTest, DeleteAsksFirstAndFilterNarrowsTheList) {
    app::HistoryPage* history = Open();
    // WithStore runs the callback against the worker's store; entries saved this way appear on the
    // page only after Refresh.
    WithStore(history->Worker(), [&](CollectionStore* store) {
        ASSERT_TRUE(store->Save(Small("手机壳", 1000, {Item("1", "", "1")})).ok);
        ASSERT_TRUE(store->Save(Small("连衣裙", 2000, {Item("2", "", "1")})).ok);
    });
    // Counts entries in the store itself, so it is unaffected by the page's filter.
    auto kept = [&] {
        size_t count = 0;
        WithStore(history->Worker(), [&](CollectionStore* store) { count = store->List().size(); });
        return count;
    };
    history->Refresh();
    Settle();
    ASSERT_EQ(2u, history->Listed().size());

    // The filter text is part of 连衣裙 but not of 手机壳, so one entry remains listed.
    Find<QLineEdit>("历史筛选框")->setText(U("衣裙"));
    Settle();
    ASSERT_EQ(1u, history->Listed().size());
    EXPECT_EQ("连衣裙", history->Listed()[0].keyword);

    auto* list = Find<QTableWidget>("历史列表");
    list->selectRow(0);
    // Cancelling the OK/Cancel question leaves both entries in the store.
    dialogs->SetNextAnswer(kMessageResultCancel);
    QTest::mouseClick(Find<QPushButton>("按钮删除历史"), Qt::LeftButton);
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_EQ(kMessageOkCancelQuestion, dialogs->messages.back().buttons);
    EXPECT_TRUE(dialogs->messages.back().text.contains(U("连衣裙")));
    EXPECT_EQ(2u, kept());

    list->selectRow(0);
    // Answering OK deletes the entry; the list is then empty only because the filter still hides
    // 手机壳, as clearing the filter shows.
    dialogs->SetNextAnswer(kMessageResultOk);
    QTest::mouseClick(Find<QPushButton>("按钮删除历史"), Qt::LeftButton);
    Settle();
    EXPECT_EQ(1u, kept());
    EXPECT_TRUE(history->Listed().empty());
    Find<QLineEdit>("历史筛选框")->clear();
    Settle();
    ASSERT_EQ(1u, history->Listed().size());
    EXPECT_EQ("手机壳", history->Listed()[0].keyword);
}

TEST_F(HistoryTest, DeleteRemovesWhatWasConfirmedWhenTheListMovesUnderTheBox) {
    app::HistoryPage* history = Open();
    WithStore(history->Worker(), [&](CollectionStore* store) {
        ASSERT_TRUE(store->Save(Small("picked", 1000, {Item("1", "", "1")})).ok);
    });
    history->Refresh();
    Settle();
    ASSERT_EQ(1u, history->Listed().size());
    Find<QTableWidget>("历史列表")->selectRow(0);
    // A collection ends while the box is open: its row comes first and the
    // one confirmed moves down.
    dialogs->WhileNextMessageOpen([&] {
        WithStore(history->Worker(), [&](CollectionStore* store) {
            ASSERT_TRUE(store->Save(Small("justEnded", 2000, {Item("2", "", "1")})).ok);
        });
        history->Refresh();
        Settle();
        ASSERT_EQ(2u, history->Listed().size());
    });
    dialogs->SetNextAnswer(kMessageResultOk);
    QTest::mouseClick(Find<QPushButton>("按钮删除历史"), Qt::LeftButton);
    Settle();
    ASSERT_FALSE(dialogs->messages.isEmpty());
    // The question named picked and only justEnded survives, so the deletion followed the
    // confirmed entry, not the row index selected at click time.
    EXPECT_TRUE(dialogs->messages.back().text.contains(U("picked")));
    ASSERT_EQ(1u, history->Listed().size());
    EXPECT_EQ("justEnded", history->Listed()[0].keyword);
}

TEST_F(HistoryTest, CompareShowsTheTwoNewestOfAKeywordByDefault) {
    app::HistoryPage* history = Open();
    // Newest first, the list becomes 连衣裙 at 2000, 手机壳 at 1500, 连衣裙 at 1000 and 连衣裙 at 500, so
    // comparing without a choice takes 连衣裙 at 2000 against 1000.
    WithStore(history->Worker(), [&](CollectionStore* store) {
        // 2026-12-07 is a Monday.
        ASSERT_TRUE(store
                        ->Save(Small("连衣裙", 1000,
                                     {Item("1", "2026年12月7日10时", "100"),
                                      Item("2", "2026年12月8日9时", "50")}))
                        .ok);
        ASSERT_TRUE(store->Save(Small("手机壳", 1500, {Item("9", "2026年12月7日1时", "5")})).ok);
        ASSERT_TRUE(store
                        ->Save(Small("连衣裙", 2000,
                                     {Item("1", "2026年12月14日10时", "140"),
                                      Item("3", "2026年12月9日9时", "20")}))
                        .ok);
        // The newest of another keyword comes last, so the default picks 连衣裙.
        ASSERT_TRUE(store->Save(Small("连衣裙", 500, {Item("7", "", "1")})).ok);
    });
    history->Refresh();
    Settle();
    QTest::mouseClick(Find<QPushButton>("按钮比较历史"), Qt::LeftButton);
    Settle();

    auto* added = Find<QTableWidget>("新增竞品");
    auto* gone = Find<QTableWidget>("消失竞品");
    auto* moved = Find<QTableWidget>("下架时间变动");
    auto* grid = Find<QTableWidget>("差异表");
    // Item 3 exists only in the newer run and item 2 only in the older one; item 1 is in both, and
    // the moved table stays empty for it.
    ASSERT_EQ(1, added->rowCount());
    EXPECT_EQ(QStringLiteral("3"), added->item(0, 0)->text());
    ASSERT_EQ(1, gone->rowCount());
    EXPECT_EQ(QStringLiteral("2"), gone->item(0, 0)->text());
    EXPECT_EQ(0, moved->rowCount());
    // Rows are hours and columns weekdays: item 1's payments go from 100 to 140 for +40, item 2's
    // 50 disappear for -50, and item 3's 20 are new for +20; a slot with no change is empty and
    // white.
    EXPECT_EQ(QStringLiteral("+40"), grid->item(10, 0)->text());  // Monday 10h
    EXPECT_EQ(QStringLiteral("-50"), grid->item(9, 1)->text());   // Tuesday 9h
    EXPECT_EQ(QStringLiteral("+20"), grid->item(9, 2)->text());   // Wednesday 9h
    EXPECT_EQ(QString(), grid->item(0, 0)->text());
    // Growth is red, shrinkage blue, the largest change the deepest.
    const QColor up = grid->item(10, 0)->background().color();
    const QColor down = grid->item(9, 1)->background().color();
    EXPECT_GT(up.red(), up.blue());
    EXPECT_GT(down.blue(), down.red());
    // -50 is the largest change of the three, and its cell carries exactly DivergingColor(-50,
    // 50).
    EXPECT_EQ(app::DivergingColor(-50, 50), down);
    EXPECT_EQ(QColor(Qt::white), grid->item(0, 0)->background().color());
    // Shows the history tab and the fourth result tab before the screenshot is taken.
    Find<QTabWidget>("高级选择夹1")->setCurrentIndex(3);
    Find<QTabWidget>("比较结果")->setCurrentIndex(3);
    EXPECT_TRUE(window->grab().save(ScreenshotPath("history-compare.png")));

    // Two of different keywords are refused with a message.
    auto* list = Find<QTableWidget>("历史列表");
    // Rows 0 and 1 are 连衣裙 and 手机壳, two keywords, so the compare is refused with exactly one new
    // message.
    list->clearSelection();
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->selectRow(0);
    list->selectRow(1);
    const qsizetype before = dialogs->messages.size();
    QTest::mouseClick(Find<QPushButton>("按钮比较历史"), Qt::LeftButton);
    ASSERT_EQ(before + 1, dialogs->messages.size());
    EXPECT_TRUE(dialogs->messages.back().text.contains(U("同一关键词")));
}

TEST_F(HistoryTest, CompareSaysSoAboveTheResultWhenTheConditionsDiffer) {
    app::HistoryPage* history = Open();
    // Only the conditions differ here: older has 3 pages and the default sort, newer sort 2 and 2
    // pages; the label names the newer run first, so sort 2 reads 销量 and the older run's sort
    // reads 人气.
    Collection older = Small("连衣裙", 1000, {Item("1", "2026年12月7日10时", "100")});
    older.info.pages = 3;
    Collection newer = Small("连衣裙", 2000, {Item("1", "2026年12月7日10时", "100")});
    newer.info.sort = 2;
    newer.info.pages = 2;
    // Saved only after the first compare, this run matches newer's conditions, so the two newest
    // are then collected alike and the label hides.
    Collection same = Small("连衣裙", 3000, {Item("1", "2026年12月7日10时", "100")});
    same.info.sort = 2;
    same.info.pages = 2;
    WithStore(history->Worker(), [&](CollectionStore* store) {
        ASSERT_TRUE(store->Save(older).ok);
        ASSERT_TRUE(store->Save(newer).ok);
    });
    history->Refresh();
    Settle();
    auto* conditions = Find<QLabel>("比较条件");
    // The label stays hidden until a compare has run.
    EXPECT_TRUE(conditions->isHidden());
    QTest::mouseClick(Find<QPushButton>("按钮比较历史"), Qt::LeftButton);
    Settle();
    EXPECT_FALSE(conditions->isHidden());
    EXPECT_EQ(U("两次采集的条件不同：全网/销量/前2页 与 全网/人气/前3页"), conditions->text());
    EXPECT_FALSE(conditions->accessibleName().isEmpty());

    // The two newest, collected alike: nothing to say.
    WithStore(history->Worker(),
              [&](CollectionStore* store) { ASSERT_TRUE(store->Save(same).ok); });
    history->Refresh();
    Settle();
    QTest::mouseClick(Find<QPushButton>("按钮比较历史"), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(conditions->isHidden());
}

TEST_F(HistoryTest, ImportAppendsAGoodFileAndNothingOfABrokenOne) {
    app::HistoryPage* history = Open();
    const fs::path good = dataDir / "good.csv";
    const fs::path broken = dataDir / "broken.csv";
    fs::create_directories(dataDir);
    // The first row carries the connection error text in its seventh field, so an import must keep
    // such a cell as written.
    const std::vector<ItemRow> rows = {
        {"1", "1", "连衣裙", "39", "12", "s", ConnectionErrorText(), "http://i/1", "1"},
        {"2", "2", "t", "9", "3", "s", "", "http://i/2", "2"}};
    // The good file goes through GbkToUtf8, while the broken one is written as CsvContent gives
    // it.
    std::ofstream(good, std::ios::binary) << GbkToUtf8(CsvContent(rows));
    std::ofstream(broken, std::ios::binary)
        << CsvContent(rows) << "3,1,a,b,1,2,s,,u,3\r\n";  // a bare comma in line 4
    // One empty row, so a failed import shows as the table still holding exactly one row.
    window->Table().AppendEmptyRows(1);

    auto* import = Find<QPushButton>("按钮导入");
    // The import button is re-enabled when the file read is over, so waiting on it, for up to ten
    // seconds, waits for the import.
    auto read = [&] { return QTest::qWaitFor([&] { return import->isEnabled(); }, 10000); };
    dialogs->SetNextOpenFileName(QString::fromStdString(broken.string()));
    QTest::mouseClick(import, Qt::LeftButton);
    ASSERT_TRUE(read());
    EXPECT_EQ(1, TableRows());
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_TRUE(dialogs->messages.back().text.contains(U("第4行")));
    EXPECT_TRUE(dialogs->messages.back().text.contains(U("列表没有改动")));

    // Rows that carry no item are read and passed over: nothing to add.
    const fs::path empty = dataDir / "empty.csv";
    // A header, blank lines, a row of empty fields and one holding only a number and a page: none
    // carries an item, so the table keeps its one row.
    std::ofstream(empty, std::ios::binary)
        << CsvContent({}) << "\r\n,,,,,,,,\r\n\r\n3,1,,,,,,,\r\n";
    dialogs->SetNextOpenFileName(QString::fromStdString(empty.string()));
    QTest::mouseClick(import, Qt::LeftButton);
    ASSERT_TRUE(read());
    EXPECT_EQ(1, TableRows());
    EXPECT_TRUE(dialogs->messages.back().text.contains(U("文件中没有商品行")));

    dialogs->SetNextOpenFileName(QString::fromStdString(good.string()));
    QTest::mouseClick(import, Qt::LeftButton);
    // Read off the UI thread: the button waits, and a second import asked
    // for meanwhile is refused without a file dialog.
    EXPECT_FALSE(import->isEnabled());
    const auto asked = dialogs->openRequests.size();
    history->ImportFile();
    EXPECT_EQ(dialogs->openRequests.size(), asked);
    EXPECT_TRUE(dialogs->messages.back().text.contains(U("正在读取另一个文件")));
    ASSERT_TRUE(read());
    // The one empty row plus the two imported rows make three, and the file's second row arrives
    // exactly as written.
    ASSERT_EQ(3, TableRows());
    EXPECT_EQ(rows[1], window->Table().Row(2));
    EXPECT_EQ(U("已结束"), window->FlagCaption());
}

// Tab 1's export names each row's keyword and when its collection began;
// read back on tab 4 it is a history entry under that keyword again, and the
// analysis says when it was collected.
TEST_F(HistoryTest, TheWindowsExportReadBackIsAnEntryUnderItsKeyword) {
    app::HistoryPage* history = Open();
    app::PressCollect(*window, U("连衣裙"));
    ASSERT_TRUE(WaitForFlag("已结束"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->Listed().size() == 1; }, 10000));
    const int collected = TableRows();
    const fs::path file = dataDir / "exported.csv";
    dialogs->SetNextFileName(QString::fromStdString(file.string()));
    QTest::mouseClick(Find<QPushButton>("按钮导出"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(file); }, 10000));
    // Clearing the table first means the row count after the import comes from the import alone.
    QTest::mouseClick(Find<QPushButton>("按钮清空"), Qt::LeftButton);

    dialogs->SetNextOpenFileName(QString::fromStdString(file.string()));
    QTest::mouseClick(Find<QPushButton>("按钮导入"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->Listed().size() == 2; }, 10000));
    EXPECT_EQ(TableRows(), collected);
    // The import is listed first and the original second.
    const CollectionInfo& original = history->Listed()[1];
    const CollectionInfo& imported = history->Listed()[0];
    EXPECT_EQ(imported.keyword, original.keyword);
    // Dividing by 60 compares whole minutes, so start times of 125 and 170 seconds would still
    // agree.
    EXPECT_EQ(imported.startedUnix / 60, original.startedUnix / 60);
    EXPECT_EQ(imported.itemCount, original.itemCount);
    EXPECT_EQ(imported.foundCount, original.foundCount);
    // The list tells the import from the original by its file.
    EXPECT_EQ(imported.importedFrom, "exported.csv");
    EXPECT_TRUE(original.importedFrom.empty());
    auto* list = Find<QTableWidget>("历史列表");
    EXPECT_EQ(list->horizontalHeaderItem(6)->text(), U("导入自"));
    EXPECT_EQ(list->item(0, 6)->text(), U("导入：exported.csv"));
    EXPECT_TRUE(list->item(1, 6)->text().isEmpty());
    Find<QTabWidget>("高级选择夹1")->setCurrentWidget(history);
    for (const QSize size : {QSize(867, 503), QSize(1920, 1080)}) {
        window->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(ScreenshotPath(size.width() > 1000
                                                           ? "history-imported-1920x1080.png"
                                                           : "history-imported-867x503.png")));
    }

    // Compared with each other they say why there is nothing to show.
    const qsizetype told = dialogs->messages.size();
    // With nothing selected, the compare takes the keyword's two newest, the import and its
    // original, whose items are identical, and the message says why there is nothing to show.
    list->clearSelection();
    QTest::mouseClick(Find<QPushButton>("按钮比较历史"), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->messages.size() > told; }, 10000));
    EXPECT_EQ(dialogs->messages.back().text,
              U("这两次采集的商品完全相同：一次是从“exported.csv”导入的同一份记录，"
                "没有可以比较的变化。"));
}

TEST_F(HistoryTest, BrokenStoreSaysSoOnceAndCollectingGoesOn) {
    fs::create_directories(dataDir);
    // Filling the store file with 4096 'x' bytes is enough for opening to report it as damaged.
    std::ofstream(StoreFileIn(dataDir), std::ios::binary) << std::string(4096, 'x');
    app::HistoryPage* history = Open();
    // The worker has no store, so its callback receives null, exactly one message says so, and
    // opening history is disabled.
    WithStore(history->Worker(), [](CollectionStore* store) { EXPECT_EQ(nullptr, store); });
    ASSERT_EQ(1, dialogs->messages.size());
    EXPECT_TRUE(dialogs->messages[0].text.contains(U("已损坏")));
    EXPECT_FALSE(Find<QPushButton>("按钮打开历史")->isEnabled());

    app::PressCollect(*window, U("连衣裙"));
    ASSERT_TRUE(WaitForFlag("已结束"));
    EXPECT_GT(TableRows(), 100);
    // Only the completion message came after the store's.
    EXPECT_EQ(2, dialogs->messages.size());
}

TEST_F(HistoryTest, ExportToANameEndingInXlsxWritesAWorkbook) {
    fs::create_directories(dataDir);
    // A title in the first of two rows gives the export something to write; the name ending in
    // .xlsx alone decides the workbook format.
    window->Table().AppendEmptyRows(2);
    window->Table().SetCell(0, kColTitle, "t");
    const fs::path file = dataDir / "items.xlsx";
    dialogs->SetNextFileName(QString::fromStdString(file.string()));
    QTest::mouseClick(Find<QPushButton>("按钮导出"), Qt::LeftButton);
    ASSERT_TRUE(FileWorkDone());
    QFile written(QString::fromStdString(file.string()));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The first two bytes are the zip signature.
    EXPECT_EQ(QByteArray("PK"), written.read(2));  // a zip archive, not text
}

}  // namespace
}  // namespace dp::tests
