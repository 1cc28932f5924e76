// All five tabs in sight: at the opening size and on a full-HD screen every
// caption lies whole inside the strip, without scroll arrows; the progress
// line, "登录 Cookie", 标签1 and the stop button show on every tab; Alt+1 …
// Alt+5 open the tabs directly.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "Screenshots.h"
#include "WindowFixture.h"

namespace dp::tests {
namespace {

// Each test gets a fresh window with its history opened in a temporary folder. The window is made
// active so that the Alt key presses and focus checks act on it.
class TabsInSightTest : public WindowFixture {
  protected:
    void SetUp() override {
        MakeWindow();
        // The process id in the folder name keeps test processes that run at the same time from
        // sharing one history folder.
        dataDir =
            std::filesystem::temp_directory_path() / ("dp_tabs_" + std::to_string(ProcessId()));
        window->OpenHistory(dataDir);
        tabs = Find<QTabWidget>("高级选择夹1");
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override {
        WindowFixture::TearDown();
        std::filesystem::remove_all(dataDir);
    }

    void ResizeTo(QSize size) {
        window->resize(size);
        // Waits until the size has actually been applied. The extra event pass then lets the
        // layouts settle before any geometry is read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }));
        QCoreApplication::processEvents();
    }

    // Where a widget lies on the window.
    QRect OnWindow(const QWidget* w) const {
        // Maps the widget's own origin into window coordinates and keeps its size. This lets
        // widgets that sit in different parents be compared.
        return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size());
    }

    std::filesystem::path dataDir;
    QTabWidget* tabs = nullptr;
};

TEST_F(TabsInSightTest, EveryCaptionAndTheStripControlsAreInSightOnEveryTab) {
    // Six pages are expected in all, counting the watch page.
    ASSERT_EQ(tabs->count(), 6);
    QTabBar* bar = tabs->tabBar();
    const struct {
        QSize size;
        const char* shot;
    } sizes[] = {{QSize(867, 503), "tabs-opening-size-tab%1.png"},
                 {QSize(1920, 1080), "tabs-full-hd-tab%1.png"}};
    const char* besideTabs[] = {"按钮Cookie", "标签1", "按钮停止"};
    for (const auto& at : sizes) {
        SCOPED_TRACE(testing::Message() << at.size.width() << "x" << at.size.height());
        ResizeTo(at.size);
        // The tab bar's scroll arrows are tool buttons among its children. None may show while
        // every tab fits.
        for (QToolButton* arrow : bar->findChildren<QToolButton*>())
            EXPECT_FALSE(arrow->isVisible());
        for (int i = 0; i < tabs->count(); ++i) {
            SCOPED_TRACE(tabs->tabText(i).toStdString());
            // Converts the tab's rectangle from tab-bar coordinates to window coordinates, so the
            // check below can tell whether the window clips it.
            const QRect caption(bar->mapTo(window.get(), bar->tabRect(i).topLeft()),
                                bar->tabRect(i).size());
            EXPECT_TRUE(bar->rect().contains(bar->tabRect(i)));
            EXPECT_TRUE(window->rect().contains(caption));
            // A tab narrower than its own text would cut the caption short.
            EXPECT_GE(bar->tabRect(i).width(),
                      bar->fontMetrics().horizontalAdvance(tabs->tabText(i)));
        }
        for (int i = 0; i < tabs->count(); ++i) {
            SCOPED_TRACE(i);
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            for (const char* name : besideTabs) {
                auto* w = Find<QWidget>(name);
                ASSERT_NE(w, nullptr) << name;
                EXPECT_TRUE(w->isVisible()) << name;
                EXPECT_TRUE(window->rect().contains(OnWindow(w))) << name;
                // Each of these controls must stay clear of the tab strip on every page.
                EXPECT_FALSE(OnWindow(w).intersects(OnWindow(bar))) << name;
            }
            auto* progress = Find<QWidget>("进度");
            EXPECT_TRUE(progress->isVisible());
            EXPECT_TRUE(window->rect().contains(OnWindow(progress)));
            // The progress line must sit outside the whole tab widget, not just the strip.
            EXPECT_FALSE(OnWindow(progress).intersects(OnWindow(tabs)));
            // One shot per size and page. For example, page 3 at full HD becomes
            // tabs-full-hd-tab3.png.
            EXPECT_TRUE(window->grab().save(
                ScreenshotPath(QString::fromUtf8(at.shot).arg(i + 1).toUtf8().constData())));
        }
    }
    // Page 1's own controls keep their places.
    tabs->setCurrentIndex(0);
    // These positions are checked after the loop, while the window is still at 1920x1080.
    EXPECT_EQ(Find<QWidget>("分组框4")->geometry(), QRect(10, 24, 490, 55));
    EXPECT_EQ(Find<QWidget>("分组框1")->geometry(), QRect(767, 24, 98, 55));
}

TEST_F(TabsInSightTest, AltAndTheCaptionsNumberOpenThatTab) {
    Find<QWidget>("编辑框1")->setFocus();
    const struct {
        Qt::Key key;
        const char* mark;
    } cases[] = {{Qt::Key_5, "【5】"},
                 {Qt::Key_4, "【4】"},
                 {Qt::Key_3, "【3】"},
                 {Qt::Key_1, "【1】"},
                 {Qt::Key_2, "【2】"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark);
        // Each key goes to whatever holds focus now, so every press starts from where the previous
        // one left it.
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        EXPECT_TRUE(tabs->tabText(tabs->currentIndex()).contains(U(c.mark)));
        // The focus moves onto the page shown.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // Focus counts as moved if it lands inside the page now shown or on the tab bar itself.
        EXPECT_TRUE(tabs->currentWidget()->isAncestorOf(focus) || focus == tabs->tabBar());
    }
    // Only page 2 refuses while nothing was collected; the others open quietly.
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, U("太心急啦！数据还没采集完毕！"));
}

}  // namespace
}  // namespace dp::tests
