// The window as built: every control in its place, the
// start state, the help text, keyboard use and accessible names.
#include <QAccessible>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "Screenshots.h"
#include "WindowFixture.h"
#include "analysis/SlotGrid.h"
#include "app/HelpPage.h"
#include "app/ItemTableModel.h"
#include "app/QtText.h"
#include "app/UiFont.h"
#include "app/program/PressCollect.h"
#include "text/Version.h"

namespace dp::tests {
namespace {

struct ControlCase {
    const char* name;
    const char* kind;    // Qt class the control is
    const char* parent;  // objectName of its parent widget
    QRect place;
    const char* text;  // caption, title or text; nullptr when it has none
};

// Every control: its name, class, parent, place at the smallest size and text.
const ControlCase kControls[] = {
    {"高级选择夹1", "QTabWidget", "MainWindow", {-7, 2, 871, 454}, nullptr},
    // Beside the captions on every page: the tab control's own, at the same place.
    {"标签1", "QLabel", "高级选择夹1", {735, 6, 64, 16}, "未结束"},
    {"分组框4", "QGroupBox", "page1", {10, 24, 490, 55}, "数据采集"},
    {"透明标签1", "QLabel", "分组框4", {8, 21, 48, 24}, "关键词："},
    {"编辑框1", "QLineEdit", "分组框4", {59, 21, 161, 24}, ""},
    {"按钮采集", "QPushButton", "分组框4", {231, 18, 95, 24}, "采集（可叠加）"},
    {"按钮清空", "QPushButton", "分组框4", {337, 18, 75, 24}, "清空重查"},
    {"按钮导出", "QPushButton", "分组框4", {424, 18, 56, 24}, "导出"},
    {"分组框2", "QGroupBox", "page1", {504, 24, 129, 55}, "数据来源"},
    {"单选框全网", "QRadioButton", "分组框2", {10, 18, 50, 24}, "全网"},
    {"单选框天猫", "QRadioButton", "分组框2", {69, 18, 50, 24}, "天猫"},
    {"分组框3", "QGroupBox", "page1", {636, 24, 127, 55}, "数据筛选"},
    {"单选框人气", "QRadioButton", "分组框3", {9, 19, 50, 24}, "人气"},
    {"单选框销量", "QRadioButton", "分组框3", {68, 22, 50, 16}, "销量"},
    {"分组框1", "QGroupBox", "page1", {767, 24, 98, 55}, "数据个数"},
    {"组合框2", "QComboBox", "分组框1", {13, 22, 78, 20}, "前3页"},
    {"超级列表框1", "QTableView", "page1", {4, 80, 866, 374}, nullptr},
    // The grid shares its page with the legend and the recommendations; its
    // place is tested with the analysis page.
    {"超级列表框2", "QTableWidget", "page2", {}, nullptr},
    {"透明标签2", "QLabel", "page3", {15, 30, 864, 328}, nullptr},
    {"状态条1", "QStatusBar", "MainWindow", {0, 483, 830, 20}, nullptr},
};

QString TextOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    return {};
}

using MainWindowTest = WindowFixture;

TEST_F(MainWindowTest, EveryControlHasItsKindParentPlaceAndText) {
    MakeWindow();
    EXPECT_EQ(window->size(), QSize(867, 503));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("V") + QString::fromUtf8(kVersion)));
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        QWidget* w = Find<QWidget>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->inherits(c.kind)) << w->metaObject()->className();
        ASSERT_NE(w->parentWidget(), nullptr);
        EXPECT_EQ(w->parentWidget()->objectName(), U(c.parent));
        if (c.place.isValid()) {
            EXPECT_EQ(w->geometry(), c.place);
        }
        if (c.text) {
            EXPECT_EQ(TextOf(w), U(c.text));
        }
        EXPECT_EQ(w->accessibleDescription(), U(c.name));
    }
    // Pages cover the whole tab control, so their controls' places are
    // relative to the control, as the table above gives them.
    auto* tabs = Find<QTabWidget>("高级选择夹1");
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        EXPECT_EQ(tabs->widget(i)->mapTo(tabs, QPoint(0, 0)), QPoint(0, 0));
    }
    // The save dialog is not on the window but keeps its settings there.
    auto* fileDialog = Find<app::FileDialogSettings>("通用对话框1");
    ASSERT_NE(fileDialog, nullptr);
    EXPECT_EQ(fileDialog->parent()->objectName(), U("分组框4"));
    EXPECT_EQ(fileDialog->filter, U("EXCEL文件（*.csv）"));
    EXPECT_EQ(fileDialog->defaultSuffix, QStringLiteral("csv"));
}

TEST_F(MainWindowTest, IsAFrameThatGrowsFromItsOpeningSize) {
    MakeWindow();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Window);
    EXPECT_EQ(window->minimumSize(), QSize(867, 503));
    // Smaller than the opening size is refused.
    window->resize(600, 400);
    EXPECT_EQ(window->size(), QSize(867, 503));

    window->resize(1280, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(1280, 800); }));
    auto* tabs = Find<QTabWidget>("高级选择夹1");
    tabs->setCurrentIndex(0);
    // The controls above the table keep their places; the table takes the room.
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        const QString parent = U(c.parent);
        if (parent != QStringLiteral("page1") && parent != U("高级选择夹1") &&
            parent != U("分组框4") && parent != U("分组框2") && parent != U("分组框3") &&
            parent != U("分组框1"))
            continue;
        if (QString::fromUtf8(c.name) == U("超级列表框1"))
            continue;
        EXPECT_EQ(Find<QWidget>(c.name)->geometry(), c.place);
    }
    EXPECT_EQ(Find<QTableView>("超级列表框1")->geometry(), QRect(4, 80, 866 + 413, 374 + 297));
    EXPECT_EQ(tabs->geometry(), QRect(-7, 2, 871 + 413, 454 + 297));
    EXPECT_EQ(Find<QStatusBar>("状态条1")->geometry().bottom(), 799);

    // Back to the opening size, back to the places of the table above.
    window->resize(867, 503);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(867, 503); }));
    EXPECT_EQ(Find<QTableView>("超级列表框1")->geometry(), QRect(4, 80, 866, 374));
}

TEST_F(MainWindowTest, TabCaptionsKeepTheirSpaces) {
    MakeWindow();
    auto* tabs = Find<QTabWidget>("高级选择夹1");
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), U("  【1】市场数据采集  "));
    EXPECT_EQ(tabs->tabText(1), U("  【2】上下架时间分析  "));
    EXPECT_EQ(tabs->tabText(2), U("  【3】优化帮助"));
    EXPECT_EQ(tabs->tabText(3), U("  【5】我的宝贝  "));
    EXPECT_EQ(tabs->tabBar()->font().pixelSize(), 12);
    // The completion flag beside the tabs stays visible and clear of them.
    auto* flag = Find<QLabel>("标签1");
    EXPECT_TRUE(flag->isVisible());
    const QRect strip(tabs->tabBar()->mapTo(tabs, QPoint(0, 0)), tabs->tabBar()->size());
    EXPECT_FALSE(strip.intersects(QRect(flag->mapTo(tabs, QPoint(0, 0)), flag->size())));
}

TEST_F(MainWindowTest, StartsEmptyWithTheDefaultChoices) {
    MakeWindow();
    EXPECT_EQ(Find<QTableView>("超级列表框1")->model()->rowCount(), 0);
    EXPECT_TRUE(Find<QRadioButton>("单选框全网")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("单选框天猫")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("单选框人气")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("单选框销量")->isChecked());
    auto* pages = Find<QComboBox>("组合框2");
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->itemText(0), U("前3页"));
    EXPECT_EQ(pages->itemText(1), U("前2页"));
    EXPECT_EQ(pages->itemText(2), U("前1页"));
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_FALSE(pages->isEditable());
    {
        // The list's items stand one pixel taller than a plain item view's.
        QStyleOptionViewItem option;
        option.initFrom(pages->view());
        const QModelIndex first = pages->model()->index(0, 0);
        const int standard = QStyledItemDelegate().sizeHint(option, first).height();
        EXPECT_EQ(pages->itemDelegate()->sizeHint(option, first).height(), standard + 1);
    }
    auto* flag = Find<QLabel>("标签1");
    EXPECT_EQ(flag->text(), U("未结束"));
    EXPECT_TRUE(Find<QLineEdit>("编辑框1")->text().isEmpty());
    // Finished and unfinished are told apart by colour as well.
    const QColor unfinished = flag->palette().color(QPalette::WindowText);
    window->Runner().RowsArrivedComplete();
    EXPECT_NE(flag->palette().color(QPalette::WindowText), unfinished);
    app::PressCollect(*window, QString());  // refused: its first step is "未结束"
    EXPECT_EQ(flag->palette().color(QPalette::WindowText), unfinished);
}

TEST_F(MainWindowTest, StatusBarShowsItsFivePartsUntilTheUpdateCheckWrites) {
    MakeWindow();
    const struct {
        int width;
        const char* text;
    } parts[] = {{65, "当前版本："},
                 {80, kVersion},
                 {65, "最新版本："},
                 {110, ""},
                 {450, "小提示：多次查询后若数据采集为空，说明淘宝屏蔽你的IP了，换个IP试下。"}};
    auto* rule = Find<QLabel>("页面规则");
    auto* tip = Find<QLabel>("状态条1_4");
    // Shown at the opening size and at full HD: the four first parts keep
    // their widths; the tip takes its width when there is room and gives way
    // to the page rule, which is read whole, when there is not.
    window->show();
    for (const QSize size : {QSize(app::MainWindow::kMinimumWidth, app::MainWindow::kMinimumHeight),
                             QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        QCoreApplication::processEvents();
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            auto* part = window->findChild<QLabel*>(QStringLiteral("状态条1_%1").arg(i));
            ASSERT_NE(part, nullptr);
            if (i < 4 || size.width() == 1920) {
                EXPECT_EQ(part->width(), parts[i].width);
            }
            EXPECT_EQ(part->text(), U(parts[i].text));
            EXPECT_EQ(window->StatusText(i), U(parts[i].text));
        }
        EXPECT_GE(rule->width(), rule->fontMetrics().horizontalAdvance(rule->text()));
        EXPECT_LE(tip->geometry().right(), rule->geometry().left()) << rule->text().toStdString();
        EXPECT_LE(rule->geometry().right(), rule->parentWidget()->width());
    }
    EXPECT_EQ(tip->toolTip(), tip->text());
}

TEST_F(MainWindowTest, GridHasItsPresetColumnsAndRows) {
    MakeWindow();
    auto* grid = Find<QTableWidget>("超级列表框2");
    ASSERT_EQ(grid->columnCount(), 8);
    ASSERT_EQ(grid->rowCount(), 25);
    // The texts themselves are the analysis library's preset.
    const SlotGridCells preset = SlotGridPreset();
    // The day headers name their columns' real weekdays, from today on.
    EXPECT_EQ(app::ToUtf8(grid->horizontalHeaderItem(0)->text()), SlotGridHeaders()[0]);
    for (int c = 1; c < 8; ++c) {
        EXPECT_EQ(app::ToUtf8(grid->horizontalHeaderItem(c)->text()),
                  ShortWeekdayName(DayOfWeek(AddDays(DatePart(Now()), c - 1))));
    }
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(grid->columnWidth(c), c == 0 ? 55 : 115);
    }
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(app::ToUtf8(grid->item(r, c)->text()), preset[r][c]) << r << "," << c;
    }
    EXPECT_EQ(grid->font().pixelSize(), 16);
    EXPECT_EQ(QFontInfo(grid->horizontalHeader()->font()).pixelSize(), 16);
}

TEST_F(MainWindowTest, ItemTableHasItsNineHeadersAndTheKeywordAfterTheId) {
    MakeWindow();
    auto* view = Find<QTableView>("超级列表框1");
    const struct {
        const char* header;
        int width;
    } columns[] = {{"序号", 40},          {"页数", 40},      {"标题", 250},     {"促销价", 50},
                   {"付款数/收货数", 90}, {"卖家账号", 120}, {"下架时间", 160}, {"商品网址", 310},
                   {"商品ID", 100},       {"关键词", 100}};
    ASSERT_EQ(view->model()->columnCount(), 10);
    const QFontMetrics metrics(view->font());
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString(), U(columns[c].header));
        // The column's own width, or wider where the font sets the column's
        // widest usual text (a price such as "9999.00") wider than that.
        EXPECT_GE(view->columnWidth(c), columns[c].width) << c;
        const QString widest = app::ItemTableModel::WidestText(c);
        EXPECT_LE(metrics.horizontalAdvance(widest) + app::kCellTextMargins, view->columnWidth(c))
            << c;
    }
    EXPECT_FALSE(app::ItemTableModel::WidestText(kColPrice).isEmpty());
}

TEST_F(MainWindowTest, HelpTextHasItsLinesAndEmptyLines) {
    MakeWindow();
    const QString text = Find<QLabel>("透明标签2")->text();
    EXPECT_EQ(text, app::HelpPage::HelpText());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // "" marks an empty line; "*" the maker's own line.
    const char* expected[] = {
        "", "*",
        "", "软件分析的表格内，是你的某个宝贝所针对的某个/些（如果选择叠加的话）关键词",
        "", "在特定时间段内，所获取数据中所有商家宝贝的付款数/收货数的总和。",
        "", "",
        "", "关于上下架时间的几点共识：",
        "", "1.安排在行业的流量高峰期；",
        "", "2.让每个时间段都有流量；",
        "", "3.避开竞争。",
        "", "",
        "", "ps",
        "", "懒人版：找到空白的或者数值小的热卖时间段下架。",
        ""};
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(std::size(expected)));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (U(expected[i]) == QStringLiteral("*")) {
            EXPECT_FALSE(lines[i].trimmed().isEmpty());
        } else {
            EXPECT_EQ(lines[i], U(expected[i])) << i;
        }
    }
    EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")));  // CR LF only
}

TEST_F(MainWindowTest, RadioPairsExcludeEachOther) {
    MakeWindow();
    auto* tmall = Find<QRadioButton>("单选框天猫");
    QTest::mouseClick(tmall, Qt::LeftButton);
    EXPECT_TRUE(tmall->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("单选框全网")->isChecked());
    EXPECT_EQ(window->RequestOfChoices().source, 2);
    auto* sales = Find<QRadioButton>("单选框销量");
    QTest::mouseClick(sales, Qt::LeftButton);
    EXPECT_FALSE(Find<QRadioButton>("单选框人气")->isChecked());
    EXPECT_EQ(window->RequestOfChoices().sort, 2);
    // The other pair is untouched.
    EXPECT_TRUE(tmall->isChecked());
}

TEST_F(MainWindowTest, KeyboardReachesEveryInputInOrder) {
    MakeWindow();
    QApplication::setActiveWindow(window.get());
    auto* keyword = Find<QLineEdit>("编辑框1");
    keyword->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyword->hasFocus(); }));
    const char* order[] = {"按钮采集",   "按钮清空", "按钮导出",   "单选框全网",
                           "单选框人气", "组合框2",  "超级列表框1"};
    for (const char* name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), U(name));
    }
    // The combo box changes with the keyboard.
    auto* pages = Find<QComboBox>("组合框2");
    QTest::keyClick(pages, Qt::Key_Down);
    EXPECT_EQ(pages->currentText(), U("前2页"));
    EXPECT_EQ(window->RequestOfChoices().pages, 2);
}

TEST_F(MainWindowTest, ScreenReadersGetANameAndTheControlsName) {
    MakeWindow();
    const struct {
        const char* control;
        const char* name;
    } named[] = {{"编辑框1", "关键词"},        {"组合框2", "采集页数"},
                 {"单选框全网", "来源：全网"}, {"单选框天猫", "来源：天猫"},
                 {"单选框人气", "排序：人气"}, {"单选框销量", "排序：销量"},
                 {"超级列表框1", "商品列表"},  {"超级列表框2", "上下架时间分析表"}};
    for (const auto& n : named) {
        QWidget* w = Find<QWidget>(n.control);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr) << n.control;
        // On Linux a combo box reports its value as the accessible name and
        // its own name through the widget property.
        if (qobject_cast<QComboBox*>(w)) {
            EXPECT_EQ(w->accessibleName(), U(n.name));
        } else {
            EXPECT_EQ(a->text(QAccessible::Name), U(n.name)) << n.control;
        }
        EXPECT_EQ(a->text(QAccessible::Description), U(n.control)) << n.control;
    }
    // Labels and buttons are named by their text, which follows changes.
    auto* flag = Find<QLabel>("标签1");
    window->Runner().RowsArrivedComplete();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(flag)->text(QAccessible::Name), U("已结束"));
    auto* collect = Find<QPushButton>("按钮采集");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(collect)->text(QAccessible::Name),
              U("采集（可叠加）"));
}

TEST_F(MainWindowTest, TheGuideFollowsTheHelpTextAndTheKeysScrollToIt) {
    MakeWindow();
    auto* help = Find<QLabel>("透明标签2");
    auto* guide = Find<QLabel>("使用指南");
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->parentWidget(), help->parentWidget());
    // The guide starts below all of the help text and fits its label.
    EXPECT_GT(guide->geometry().top(), help->geometry().bottom());
    EXPECT_GT(guide->geometry().top(), help->geometry().top() + help->sizeHint().height());
    EXPECT_GE(guide->height(), guide->heightForWidth(guide->width()));
    EXPECT_FALSE(guide->accessibleName().isEmpty());
    for (const char* part : {"热力图", "推荐", "集中度", "上架7天后下架", "重新上架",
                             "星期几和钟点", "本时段及前两小时", "3/168"}) {
        EXPECT_TRUE(guide->text().contains(U(part))) << part;
    }

    // At the opening size the page scrolls; the keys take it to the guide's end.
    Find<QTabWidget>("高级选择夹1")->setCurrentIndex(2);
    auto* scroll = Find<QScrollArea>("帮助滚动区");
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(scroll->accessibleName().isEmpty());
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    scroll->setFocus();
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(scroll, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->maximum());
    const QPoint guideEnd = guide->mapTo(scroll->viewport(), guide->rect().bottomLeft());
    EXPECT_LE(guideEnd.y(), scroll->viewport()->height());
    EXPECT_TRUE(window->grab().save(ScreenshotPath("help-guide.png")));
}

TEST_F(MainWindowTest, AnalysisPageRefusesBeforeCompletion) {
    MakeWindow();
    auto* tabs = Find<QTabWidget>("高级选择夹1");
    tabs->setCurrentIndex(2);
    tabs->setCurrentIndex(0);
    EXPECT_TRUE(dialogs->messages.isEmpty());
    tabs->setCurrentIndex(1);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, U("太心急啦！数据还没采集完毕！"));
    EXPECT_EQ(dialogs->messages[0].title, U("信息："));
    EXPECT_EQ(dialogs->messages[0].buttons, 0);
    // The page stays shown and the grid as it was.
    EXPECT_EQ(tabs->currentIndex(), 1);
    auto* grid = Find<QTableWidget>("超级列表框2");
    for (int c = 1; c < 8; ++c)
        EXPECT_TRUE(grid->item(0, c)->text().isEmpty());
}

TEST_F(MainWindowTest, EnterInTheKeywordBoxPressesCollect) {
    MakeWindow();
    auto* keyword = Find<QLineEdit>("编辑框1");
    QTest::keyClick(keyword, Qt::Key_Return);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, U("请检查是关键词是否为空！"));
    EXPECT_EQ(Find<QTableView>("超级列表框1")->model()->rowCount(), 0);
}

}  // namespace
}  // namespace dp::tests
