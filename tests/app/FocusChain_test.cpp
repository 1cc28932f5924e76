// Keyboard use: on every tab, Tab alone reaches every control that takes the
// focus and leaves each again (tables included), Shift+Tab walks back, and
// Ctrl+Tab / Ctrl+Shift+Tab switch the tabs wherever the focus is.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <set>

#include "WindowFixture.h"
#include "app/HistoryPage.h"

namespace dp::tests {
namespace {

class FocusChainTest : public WindowFixture {
  protected:
    void SetUp() override {
        MakeWindow();
        dataDir =
            std::filesystem::temp_directory_path() / ("dp_focus_" + std::to_string(ProcessId()));
        window->OpenHistory(dataDir);
        tabs = Find<QTabWidget>("高级选择夹1");
        // Rows in the item table, so a table that kept Tab for its cells would trap.
        window->Table().AppendEmptyRows(3);
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override {
        WindowFixture::TearDown();
        std::filesystem::remove_all(dataDir);
    }

    // Controls of the page (and those beside the tab strip) that Tab should reach.
    std::set<QWidget*> Expected(QWidget* page) const {
        std::set<QWidget*> wanted;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            const bool onPage = page->isAncestorOf(w);
            bool besideTabs = true;  // on no page: in sight, and reached, on every tab
            for (int i = 0; i < tabs->count(); ++i)
                besideTabs = besideTabs && !tabs->widget(i)->isAncestorOf(w);
            if (!(onPage || besideTabs) || !w->isVisible() || !w->isEnabled() ||
                (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy())
                continue;
            wanted.insert(w);
        }
        return wanted;
    }

    // Unchecked buttons of an exclusive group are reached with the arrow keys
    // from the checked one, as everywhere on the desktop.
    static bool ReachedThroughGroup(QWidget* w, const std::set<QWidget*>& visited) {
        auto* radio = qobject_cast<QRadioButton*>(w);
        if (!radio || !radio->group())
            return false;
        for (QAbstractButton* other : radio->group()->buttons()) {
            if (visited.count(other))
                return true;
        }
        return false;
    }

    static QString Name(QWidget* w) {
        return QStringLiteral("%1 \"%2\" (%3)")
            .arg(QString::fromUtf8(w->metaObject()->className()), w->objectName(),
                 w->accessibleName());
    }

    std::filesystem::path dataDir;
    QTabWidget* tabs = nullptr;
};

TEST_F(FocusChainTest, TabReachesAndLeavesEveryControlOfEveryTab) {
    for (int index = 0; index < tabs->count(); ++index) {
        SCOPED_TRACE(tabs->tabText(index).toStdString());
        tabs->setCurrentIndex(index);
        QWidget* page = tabs->widget(index);
        const std::set<QWidget*> wanted = Expected(page);
        ASSERT_FALSE(wanted.empty());
        tabs->tabBar()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), tabs->tabBar());

        std::set<QWidget*> visited;
        QWidget* previous = tabs->tabBar();
        const int presses = 3 * static_cast<int>(wanted.size()) + 10;
        for (int i = 0; i < presses; ++i) {
            QWidget* before = QApplication::focusWidget();
            ASSERT_NE(before, nullptr);
            QTest::keyClick(before, Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            ASSERT_NE(now, nullptr);
            // A control that keeps the focus against Tab is a trap.
            EXPECT_NE(now, before) << "Tab cannot leave " << Name(before).toStdString();
            if (now == before)
                break;
            visited.insert(now);
            previous = now;
            if (now == tabs->tabBar())
                break;  // once round
        }
        (void)previous;
        for (QWidget* w : wanted) {
            if (!visited.count(w) && !ReachedThroughGroup(w, visited))
                ADD_FAILURE() << "Tab never reaches " << Name(w).toStdString();
        }
        for (QWidget* w : visited) {
            if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
                EXPECT_FALSE(view->tabKeyNavigation()) << Name(w).toStdString();
            }
        }

        // Shift+Tab walks back out of every control as well.
        std::set<QWidget*> back;
        for (int i = 0; i < presses; ++i) {
            QWidget* before = QApplication::focusWidget();
            QTest::keyClick(before, Qt::Key_Backtab, Qt::ShiftModifier);
            QWidget* now = QApplication::focusWidget();
            EXPECT_NE(now, before) << "Shift+Tab cannot leave " << Name(before).toStdString();
            if (now == before)
                break;
            back.insert(now);
            if (now == tabs->tabBar())
                break;
        }
        for (QWidget* w : visited)
            EXPECT_TRUE(back.count(w)) << "Shift+Tab never reaches " << Name(w).toStdString();
    }
}

TEST_F(FocusChainTest, CtrlTabSwitchesTheTabsWhereverTheFocusIs) {
    auto* table = Find<QAbstractItemView>("超级列表框1");
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(tabs->widget(1)->isAncestorOf(focus) || focus == tabs->tabBar());

    auto* grid = Find<QAbstractItemView>("超级列表框2");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    // From the last tab Ctrl+Tab wraps to the first, back to where the focus was.
    tabs->setCurrentIndex(tabs->count() - 1);
    auto* history = Find<QAbstractItemView>("历史列表");
    history->setFocus();
    QTest::keyClick(history, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), table);
}

}  // namespace
}  // namespace dp::tests
