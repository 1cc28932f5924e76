// What the seller sees and a screen reader reads: the help text's content,
// the guide to the own items' tab fitting the opening size, the history's
// times in marketplace time, and the window's layout remembered between runs.
#include <stdlib.h>
#include <time.h>

#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Screenshots.h"
#include "WindowFixture.h"
#include "app/HistoryPage.h"
#include "app/SettingsFile.h"
#include "store/CollectionStore.h"
#include "store/UserFolders.h"
#include "text/Cp936.h"
#include "text/DateTime.h"

namespace dp::tests {
namespace {

using SeenAndReadTest = WindowFixture;

TEST_F(SeenAndReadTest, AScreenReaderReadsTheHelpTextAndTheGuide) {
    MakeWindow();
    for (const char* name : {"透明标签2", "使用指南"}) {
        SCOPED_TRACE(name);
        auto* label = Find<QLabel>(name);
        ASSERT_NE(label, nullptr);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), label->text());
    }
    const QString help =
        QAccessible::queryAccessibleInterface(Find<QLabel>("透明标签2"))->text(QAccessible::Name);
    EXPECT_TRUE(help.contains(U("懒人版：找到空白的或者数值小的热卖时间段下架。")));
}

// Every control the keyboard reaches, on every tab, has a name a screen
// reader can say.
TEST_F(SeenAndReadTest, EveryControlTheKeyboardReachesHasAName) {
    MakeWindow();
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("dp_names_" + std::to_string(ProcessId()));
    window->OpenHistory(dataDir);
    auto* tabs = Find<QTabWidget>("高级选择夹1");
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible() || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus ||
                w->focusProxy())
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr);
            const QString name =
                qobject_cast<QComboBox*>(w) ? w->accessibleName() : a->text(QAccessible::Name);
            EXPECT_FALSE(name.trimmed().isEmpty())
                << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
    }
    RemoveAfterWindow(dataDir);
}

TEST_F(SeenAndReadTest, TheGuideExplainsTheOwnItemsTabAndFitsTheOpeningSize) {
    MakeWindow();
    auto* guide = Find<QLabel>("使用指南");
    for (const char* part : {"【5】我的宝贝", "保持", "重新上架", "重新上架时刻", "定时上架",
                             "卖家后台", "（下次 12-20）"}) {
        EXPECT_TRUE(guide->text().contains(U(part))) << part;
    }
    Find<QTabWidget>("高级选择夹1")->setCurrentIndex(2);
    auto* scroll = Find<QScrollArea>("帮助滚动区");
    QCoreApplication::processEvents();
    // Nothing lies past the right edge: no sideways scrolling, every line whole.
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    const QPoint right = guide->mapTo(window.get(), QPoint(guide->width(), 0));
    EXPECT_LE(right.x(), scroll->viewport()->mapTo(window.get(), QPoint(0, 0)).x() +
                             scroll->viewport()->width());
    EXPECT_TRUE(window->grab().save(ScreenshotPath("help-opening-size.png")));
}

// The history lists its times in marketplace time (UTC+8), as the analysis'
// basis line does, whatever the computer's own zone.
TEST_F(SeenAndReadTest, TheHistoryListsMarketplaceTimeInEveryZone) {
    MakeWindow();
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("dp_zone_" + std::to_string(ProcessId()));
    std::filesystem::remove_all(dataDir);  // a stopped run's history
    app::HistoryPage* history = window->OpenHistory(dataDir);
    Collection c;
    c.info.keyword = "连衣裙";
    // 2026-12-13 17:40 in marketplace time, 09:40 UTC.
    c.info.startedUnix = UnixSecondsFromMarketTime(MakeDateTime(2026, 12, 13, 17, 40));
    c.info.endedUnix = c.info.startedUnix + 60;
    WithStore(history->Worker(), [&](CollectionStore* store) { ASSERT_TRUE(store->Save(c).ok); });
    const QByteArray zone = qgetenv("TZ");
    for (const char* tz : {"UTC", "America/New_York", "Asia/Shanghai"}) {
        SCOPED_TRACE(tz);
        qputenv("TZ", tz);
        ::tzset();
        history->Refresh();
        ASSERT_TRUE(FileWorkDone());
        auto* list = Find<QTableWidget>("历史列表");
        ASSERT_EQ(list->rowCount(), 1);
        EXPECT_EQ(list->item(0, 0)->text(), U("2026-12-13 17:40"));
        EXPECT_TRUE(list->horizontalHeaderItem(0)->text().contains(U("北京时间")));
    }
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    ::tzset();
    RemoveAfterWindow(dataDir);
}

// Size, place, splitters and column widths come back at the next start.
TEST_F(SeenAndReadTest, TheWindowRemembersItsLayout) {
    QSettings settings = app::OpenSettings();
    settings.remove(QStringLiteral("window"));
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("dp_layout_" + std::to_string(ProcessId()));
    MakeWindow();
    window->OpenHistory(dataDir);
    window->RestoreLayout();  // nothing kept yet: as built
    EXPECT_EQ(window->size(), QSize(867, 503));
    window->resize(1200, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(1200, 700); }));
    auto* items = Find<QTableView>("超级列表框1");
    items->setColumnWidth(2, 333);
    auto* splitter = Find<QSplitter>("历史分隔条");
    ASSERT_NE(splitter, nullptr);
    splitter->setSizes({100, 400});
    const QList<int> sizes = splitter->sizes();
    window->close();
    window.reset();
    // Kept in the one settings file in the config folder, beside the
    // analysis' settings.
    std::ifstream file(DefaultConfigDir() / "delist-planner.conf");
    const std::string kept((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(kept.find("[window]"), std::string::npos) << kept;
#ifdef _WIN32
    // Nothing in the registry, Qt's own store there.
    EXPECT_TRUE(QSettings(QStringLiteral("delist-planner"), QStringLiteral("delist-planner"))
                    .allKeys()
                    .isEmpty());
#endif

    MakeWindow();
    window->OpenHistory(dataDir);
    window->RestoreLayout();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(1200, 700); }));
    EXPECT_EQ(Find<QTableView>("超级列表框1")->columnWidth(2), 333);
    EXPECT_EQ(Find<QSplitter>("历史分隔条")->sizes(), sizes);
    window.reset();
    settings.remove(QStringLiteral("window"));
    RemoveAfterWindow(dataDir);
}

}  // namespace
}  // namespace dp::tests
