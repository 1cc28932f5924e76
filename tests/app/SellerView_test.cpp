// What the seller reads and does on the window: the real day of every grid
// column, what the analysis is based on, items opened and copied from the
// table, the cookie button's state, the import filter and the panel's room.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "Screenshots.h"
#include "WindowFixture.h"
#include "app/AnalysisPage.h"
#include "app/HistoryPage.h"
#include "app/ItemActions.h"
#include "app/LoginCookieButton.h"
#include "app/QtText.h"
#include "app/SettingsFile.h"
#include "app/SlotGridView.h"
#include "store/RememberedCookie.h"
#include "support/TestClock.h"
#include "text/Clock.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

// Turns a date and time in marketplace time into a system_clock point, so tests can set the
// overridden clock the same way the rows' delist times and press times are written.
SystemTime MarketMoment(int y, int mo, int d, int h, int mi) {
    return std::chrono::system_clock::time_point(
        std::chrono::seconds(UnixSecondsFromMarketTime(MakeDateTime(y, mo, d, h, mi))));
}

// One row for Fill to put in the window's table. press groups rows by press number; the last entry
// of kItems has neither delist time nor address, which the menu test relies on.
struct Item {
    const char* keyword;
    uint64_t press;
    const char* id;
    const char* delist;
    const char* count;
    const char* address;
};

// Sunday 13 December 2026, 18:00; two presses of the afternoon.
const Item kItems[] = {
    {"连衣裙", 1, "101", "2026-12-14 21:30:00", "500", "//item.example/item.htm?id=101"},
    {"连衣裙", 1, "102", "2026-12-15 09:05:00", "123456", "https://item.example/item.htm?id=102"},
    {"半身裙", 2, "201", "2026-12-16 20:10:00", "7", "//item.example/item.htm?id=201"},
    {"半身裙", 2, "202", "", "9", ""},
};

// Each test starts from cleared settings and a fresh window, with the tab widget, the slot grid
// and the analysis page looked up once.
class SellerViewTest : public WindowFixture {
  protected:
    // Qt's test mode points QStandardPaths at test locations, so the seller's real folders are not
    // used.
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }

    void SetUp() override {
        // Kept window layout or folders from an earlier run would change the sizes and the widths
        // these tests compare.
        app::OpenSettings().clear();
        MakeWindow();
        tabs = Find<QTabWidget>("高级选择夹1");
        grid = window->findChild<app::SlotGridView*>();
        page = window->findChild<app::AnalysisPage*>();
    }

    // Appends the four kItems rows in order under their own keyword and press. The number column
    // takes RowCount() after each append, so the rows are numbered 1 to 4.
    void Fill() {
        ItemTable& table = window->Table();
        for (const Item& item : kItems) {
            // The row's origin carries its keyword and press number, which the basis line later
            // joins as "连衣裙、半身裙".
            const RowOrigin origin{item.keyword, 1, 1, item.press};
            const RowId id = table.AppendEmptyRows(1, origin).front();
            table.SetCellById(id, kColNumber, std::to_string(table.RowCount()));
            table.SetCellById(id, kColTitle, std::string("标题") + item.id);
            table.SetCellById(id, kColCount, item.count);
            table.SetCellById(id, kColDelist, item.delist);
            table.SetCellById(id, kColAddress, item.address);
            table.SetCellById(id, kColItemId, item.id);
        }
        // Both presses are noted at 17:40 on 12-13, which gives the basis line its "12-13 17:40
        // 采集".
        page->NotePressTime(1, MakeDateTime(2026, 12, 13, 17, 40));
        page->NotePressTime(2, MakeDateTime(2026, 12, 13, 17, 40));
    }

    // The order matters: rows first, then RowsArrivedComplete, then the switch to tab 1, which is
    // where the page builds. A failed ASSERT here only leaves this helper, so the calling test
    // goes on.
    void OpenAnalysis() {
        Fill();
        window->Runner().RowsArrivedComplete();
        tabs->setCurrentIndex(1);
        ASSERT_TRUE(page->Built());
    }

    // Declared before clock, so it is set first. The override's lambda reads it on every call,
    // which means assigning now later moves the window's time without making a new override.
    SystemTime now = MarketMoment(2026, 12, 13, 18, 0);
    ScopedClockOverride clock{[this] { return now; }};
    QTabWidget* tabs = nullptr;
    app::SlotGridView* grid = nullptr;
    app::AnalysisPage* page = nullptr;
};

// A wider window gives its room to the titles, which are cut first; back at
// the opening size they take their usual width again.
TEST_F(SellerViewTest, AWiderWindowGivesItsRoomToTheTitles) {
    // The opening width of the title column, compared against again after shrinking back to the
    // minimum size.
    auto* view = Find<QTableView>("超级列表框1");
    QHeaderView* header = view->horizontalHeader();
    const int usual = header->sectionSize(kColTitle);
    window->resize(1920, 1080);
    QCoreApplication::processEvents();
    EXPECT_GT(header->sectionSize(kColTitle), usual);
    EXPECT_LE(header->length(), view->contentsRect().width());
    // Together with the line above, this means the columns fill the view, except for at most the
    // width of a vertical scroll bar.
    EXPECT_GE(header->length(), view->contentsRect().width() - view->verticalScrollBar()->width());
    window->resize(app::MainWindow::kMinimumWidth, app::MainWindow::kMinimumHeight);
    QCoreApplication::processEvents();
    EXPECT_EQ(header->sectionSize(kColTitle), usual);
}

TEST_F(SellerViewTest, TheRealDaysAreTheStrongLabels) {
    // Before any build the headers already name the real days.
    EXPECT_EQ(grid->horizontalHeaderItem(1)->toolTip(), U("本列：星期日 12-13"));
    OpenAnalysis();
    // The first cell's font gives the size that every header must stay below.
    const QFont date = grid->item(0, 1)->font();
    for (int c = 1; c <= 7; ++c) {
        SCOPED_TRACE(c);
        QTableWidgetItem* header = grid->horizontalHeaderItem(c);
        // Sunday's column first, so "周日" stands over it.
        EXPECT_EQ(header->text(), QStringList({U("周日"), U("周一"), U("周二"), U("周三"),
                                               U("周四"), U("周五"), U("周六")})[c - 1]);
        // Weekday headers are small, thin and grey, while the date cells under them are bold.
        EXPECT_LT(header->font().pixelSize(), date.pixelSize());
        EXPECT_FALSE(header->font().bold());
        EXPECT_EQ(header->foreground().color(), QColor(0x80, 0x80, 0x80));
        EXPECT_TRUE(grid->item(0, c)->font().bold());
    }
    EXPECT_EQ(grid->item(0, 1)->text(), U("星期日/12-13"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->toolTip(), U("本列：星期日 12-13"));
    EXPECT_EQ(grid->horizontalHeaderItem(2)->toolTip(), U("本列：星期一 12-14"));
    EXPECT_EQ(grid->model()->headerData(7, Qt::Horizontal, Qt::AccessibleDescriptionRole),
              U("本列：星期六 12-19"));
    EXPECT_EQ(grid->model()->headerData(7, Qt::Horizontal, Qt::ToolTipRole),
              U("本列：星期六 12-19"));

    // Four days on, the week starts on Thursday and wraps over Sunday.
    now = MarketMoment(2026, 12, 17, 23, 59);
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(1);
    const QStringList thursdayOn = {U("周四"), U("周五"), U("周六"), U("周日"),
                                    U("周一"), U("周二"), U("周三")};
    for (int c = 1; c <= 7; ++c)
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), thursdayOn[c - 1]) << c;
    EXPECT_EQ(grid->item(0, 1)->text(), U("星期四/12-17"));
    EXPECT_EQ(grid->item(0, 4)->text(), U("星期日/12-20"));
    EXPECT_EQ(grid->horizontalHeaderItem(4)->toolTip(), U("本列：星期日 12-20"));

    // The history's difference grid names the real weekdays of its columns.
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("dp_days_" + std::to_string(ProcessId()));
    // The difference grid is not tied to now: its column 0 is Monday and column 6 is Sunday.
    window->OpenHistory(dataDir);
    auto* difference = Find<QTableWidget>("差异表");
    ASSERT_NE(difference, nullptr);
    EXPECT_EQ(difference->horizontalHeaderItem(0)->text(), U("星期一"));
    EXPECT_EQ(difference->horizontalHeaderItem(6)->text(), U("星期日"));
    EXPECT_TRUE(difference->horizontalHeaderItem(6)->toolTip().startsWith(U("本列：星期日")));
    RemoveAfterWindow(dataDir);
}

// A recommendation never names a moment already past: a minute before
// midnight and at midnight, each line names the next date its hour comes.
TEST_F(SellerViewTest, RecommendationsNameTheNextTimeTheirHourComes) {
    Fill();
    window->Runner().RowsArrivedComplete();
    auto* list = Find<QListWidget>("推荐列表");
    ASSERT_NE(list, nullptr);
    // Twenty picks give many hours to check against both moments.
    page->findChild<QSpinBox*>(U("推荐个数"))->setValue(20);
    // A minute before midnight and at midnight itself. In each case a pick whose hour has already
    // passed today must move to a later date.
    for (const SystemTime moment :
         {MarketMoment(2026, 12, 13, 23, 59), MarketMoment(2026, 12, 14, 0, 0)}) {
        now = moment;
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(1);
        const SlotAnalysis& a = page->Analysis();
        // One list line for each pick, in the same order, so line i can be checked against
        // picks[i].
        ASSERT_EQ(list->count(), static_cast<int>(a.picks.size()));
        for (int i = 0; i < list->count(); ++i) {
            const Recommendation& pick = a.picks[static_cast<size_t>(i)];
            SCOPED_TRACE(list->item(i)->text().toStdString());
            EXPECT_TRUE(list->item(i)->text().startsWith(
                QStringLiteral("%1. ").arg(i + 1) +
                app::FromUtf8(SlotWhenText(a, pick.column, pick.hour)) + U("：")));
            // The next start of the pick's slot must be strictly after now and no more than 7 × 24
            // × 3600 = 604800 seconds ahead.
            const int64_t next =
                UnixSecondsFromMarketTime(NextSlotStart(a, pick.column, pick.hour));
            const int64_t nowSeconds =
                std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count();
            EXPECT_GT(next, nowSeconds);
            EXPECT_LE(next, nowSeconds + 7 * 24 * 3600);
        }
    }
}

TEST_F(SellerViewTest, TheAnalysisSaysWhatItIsBasedOn) {
    auto* basis = Find<QLabel>("分析依据");
    ASSERT_NE(basis, nullptr);
    // The basis line is hidden until an analysis has been built.
    EXPECT_FALSE(basis->isVisible());
    OpenAnalysis();
    // Four rows are filled, yet the line counts 3 items.
    const QString line = U("依据：连衣裙、半身裙 · 3 件 · 12-13 17:40 采集 · 全网/人气");
    EXPECT_EQ(basis->text(), line);
    EXPECT_TRUE(basis->isVisible());
    EXPECT_EQ(app::FromUtf8(page->BasisText()), line);

    // The CSV: its header first, the 168 hours, then the basis.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString csv = dir.filePath(QStringLiteral("grid.csv"));
    dialogs->SetNextFileName(csv);
    Find<QPushButton>("按钮导出分析")->click();
    ASSERT_TRUE(FileWorkDone());
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is GBK.
    const QList<QByteArray> lines =
        QByteArray::fromStdString(GbkToUtf8(file.readAll().toStdString())).split('\n');
    // Index 0 holds the header, indexes 1 to 168 the hours and index 169 the basis. Each of these
    // ends in a newline, so the split leaves an empty 171st piece.
    ASSERT_EQ(lines.size(), 171);  // 170 lines and the empty rest after the last
    EXPECT_TRUE(lines[0].startsWith(QByteArray::fromStdString("日期,星期,时段")));
    // The lines end in CRLF, so splitting on '\n' leaves the '\r' on each one.
    EXPECT_EQ(lines[169], QByteArray::fromStdString(line.toStdString()) + '\r');

    // The picture: title and basis above the grid, a legend wide enough for
    // the six-digit sum.
    const QImage picture = page->Picture();
    EXPECT_TRUE(picture.save(ScreenshotPath("analysis-export.png")));
    // The picture must be at least 1092 pixels wide.
    EXPECT_GE(picture.width(), 16 + 60 + 7 * 130 + 10 + 80 + 16);
}

TEST_F(SellerViewTest, ItemsOpenAndCopyFromTheTable) {
    Fill();
    auto* view = Find<QTableView>("超级列表框1");
    // The table keeps the captured address.
    EXPECT_EQ(view->model()->index(0, kColAddress).data().toString(),
              QStringLiteral("//item.example/item.htm?id=101"));
    const QRect first = view->visualRect(view->model()->index(0, kColTitle));
    // A single click selects and opens nothing; only the double click that follows opens a page,
    // so exactly one URL is recorded.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    ASSERT_EQ(dialogs->openedUrls.size(), 1);
    // The protocol-relative address that was captured is opened over https.
    EXPECT_EQ(dialogs->openedUrls[0], QUrl(QStringLiteral("https://item.example/item.htm?id=101")));

    auto* actions = view->findChild<app::ItemActions*>();
    ASSERT_NE(actions, nullptr);
    // The test owns the menu that MenuFor returns and deletes it when the unique_ptr goes out of
    // scope.
    std::unique_ptr<QMenu> menu(actions->MenuFor(view->model()->index(1, kColTitle)));
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    EXPECT_EQ(texts, QStringList({U("打开商品页"), U("复制商品ID"), U("复制网址")}));
    // The actions are open, copy id and copy address, at indexes 0, 1 and 2; they are triggered
    // out of order here.
    menu->actions()[1]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("102"));
    menu->actions()[2]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("https://item.example/item.htm?id=102"));
    menu->actions()[0]->trigger();
    ASSERT_EQ(dialogs->openedUrls.size(), 2);
    EXPECT_EQ(dialogs->openedUrls[1], QUrl(QStringLiteral("https://item.example/item.htm?id=102")));

    // A row without an address offers nothing to open or copy but its id.
    std::unique_ptr<QMenu> empty(actions->MenuFor(view->model()->index(3, kColTitle)));
    EXPECT_FALSE(empty->actions()[0]->isEnabled());
    EXPECT_TRUE(empty->actions()[1]->isEnabled());
    EXPECT_FALSE(empty->actions()[2]->isEnabled());

    // Enter opens the current row too.
    view->setFocus();
    // Row 2 is item 201. Its protocol-relative address also opens over https.
    view->setCurrentIndex(view->model()->index(2, kColTitle));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(dialogs->openedUrls.size(), 3);
    EXPECT_EQ(dialogs->openedUrls[2], QUrl(QStringLiteral("https://item.example/item.htm?id=201")));
}

// Protocol-relative addresses and bare host addresses get https. Spaces around an address are
// trimmed, and http is kept. Empty text, text that is not an address, and file or javascript
// schemes all give an empty URL.
TEST(ItemPageUrl, AddressesAsTheBrowserOpensThem) {
    const struct {
        const char* address;
        const char* url;
    } cases[] = {
        {"//item.taobao.com/item.htm?id=1", "https://item.taobao.com/item.htm?id=1"},
        {"http://item.taobao.com/item.htm?id=2", "http://item.taobao.com/item.htm?id=2"},
        {" https://detail.tmall.com/item.htm?id=3 ", "https://detail.tmall.com/item.htm?id=3"},
        {"item.taobao.com/item.htm?id=4", "https://item.taobao.com/item.htm?id=4"},
        {"", ""},
        {"连接错误！", ""},
        {"file:///etc/passwd", ""},
        {"javascript://item.taobao.com/%0aalert(1)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(app::ItemPageUrl(QString::fromUtf8(c.address)).toString(),
                  QString::fromUtf8(c.url));
    }
}

TEST_F(SellerViewTest, SmallThingsSeen) {
    // The cookie button says whether a cookie is in use, and its caption fits.
    app::LoginCookieButton* cookie = window->LoginCookie();
    EXPECT_EQ(cookie->text(), U("登录 Cookie"));
    QTemporaryDir cookieDir;
    ASSERT_TRUE(cookieDir.isValid());
    cookie->SetKeptFile(
        std::filesystem::path(cookieDir.filePath(QStringLiteral("cookie")).toStdString()));
    // Once a remembered cookie file exists, LoadKept adds the check mark to the caption.
    ASSERT_TRUE(SaveRememberedCookie(cookie->KeptFile(), "sid=1"));
    cookie->LoadKept();
    EXPECT_EQ(cookie->text(), U("登录 Cookie ✓"));
    QCoreApplication::processEvents();
    // The caption fits inside the button with 4 pixels to spare.
    EXPECT_LE(cookie->fontMetrics().horizontalAdvance(cookie->text()) + 4, cookie->width());
    tabs->setCurrentIndex(0);
    EXPECT_TRUE(window->grab().save(ScreenshotPath("page1-cookie-in-use.png")));

    // The import dialog's filter names its pattern once.
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("dp_small_" + std::to_string(ProcessId()));
    // No open name is scripted, so the scripted dialog answers with Cancel and only the request's
    // filter is checked.
    window->OpenHistory(dataDir)->ImportFile();
    ASSERT_EQ(dialogs->openRequests.size(), 1);
    EXPECT_EQ(app::OpenFilterText(dialogs->openRequests[0]), U("导出的商品表 (*.csv)"));
    RemoveAfterWindow(dataDir);

    // The heading stands clear of the panel's top; at full HD the panel is
    // wide enough for a reason in two lines.
    OpenAnalysis();
    auto* panel = window->findChild<QWidget*>(QStringLiteral("推荐面板"));
    ASSERT_NE(panel, nullptr);
    QLabel* heading = nullptr;
    for (QLabel* label : panel->findChildren<QLabel*>()) {
        if (label->text() == U("推荐下架时段"))
            heading = label;
    }
    ASSERT_NE(heading, nullptr);
    // The heading's top edge sits at least 4 pixels below the panel's top.
    EXPECT_GE(heading->geometry().top(), 4);
    const int openingWidth = panel->width();
    window->resize(1920, 1080);
    QCoreApplication::processEvents();
    EXPECT_GT(panel->width(), openingWidth);
    auto* list = Find<QListWidget>("推荐列表");
    ASSERT_GT(list->count(), 0);
    const QString reason = list->item(0)->text();
    // The first line's text is wrapped at the list viewport's width less 8. A height under three
    // line spacings means it takes at most two lines.
    const QRect box = list->fontMetrics().boundingRect(
        QRect(0, 0, list->viewport()->width() - 8, 10000), Qt::TextWordWrap, reason);
    EXPECT_LT(box.height(), 3 * list->fontMetrics().lineSpacing())
        << reason.toStdString() << " in " << list->viewport()->width();
    EXPECT_TRUE(window->grab().save(ScreenshotPath("analysis-1920.png")));
}

}  // namespace
}  // namespace dp::tests
