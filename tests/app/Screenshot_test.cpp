// Screenshots of the window for review, saved into the build tree.
#include <QDir>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>

#include "Screenshots.h"
#include "WindowFixture.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

using ScreenshotTest = WindowFixture;

TEST_F(ScreenshotTest, EveryPageAtStart) {
    MakeWindow();
    auto* tabs = Find<QTabWidget>("高级选择夹1");
    const char* files[] = {"start-page1.png", "start-page2.png", "start-page3.png"};
    for (int i = 0; i < 3; ++i) {
        tabs->setCurrentIndex(i);
        QTest::qWait(20);
        EXPECT_TRUE(window->grab().save(ScreenshotPath(files[i])));
    }
}

}  // namespace
}  // namespace dp::tests
