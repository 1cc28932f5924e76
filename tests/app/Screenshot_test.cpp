// Screenshots of the window for review, saved into the build tree.

#include <QDir>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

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
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(ScreenshotPath(files[i])));
    }
    // With the history's tab, as the program starts when its store opens.
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("dp_shot_" + std::to_string(ProcessId()));
    window->OpenHistory(dataDir);
    ASSERT_TRUE(FileWorkDone());  // the store's list is in
    tabs->setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(ScreenshotPath("start-page1-history.png")));
    tabs->setCurrentIndex(3);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(ScreenshotPath("start-page4.png")));
    RemoveAfterWindow(dataDir);
}

}  // namespace
}  // namespace dp::tests
