// The outcome of work is read, not hovered: the whole completion line of a
// press, blocked pages included, shows below the tabs at the window's opening
// size without moving a control of page 1; an export, an import and an
// opening from the history are confirmed the same way, never in a box.

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "Screenshots.h"
#include "SimWindowFixture.h"
#include "app/AnalysisPage.h"
#include "app/HistoryPage.h"
#include "app/OutcomeLine.h"
#include "app/ProgressPanel.h"

namespace dp::tests {
namespace {

using sim::Endpoint;

class OutcomeTest : public SimWindowFixture {
  protected:
    app::OutcomeLine* Line() const { return window->Outcome(); }
    app::ProgressPanel* Panel() const { return Find<app::ProgressPanel>("进度"); }
    void Press(const char* keyword) {
        Find<QLineEdit>("编辑框1")->setText(U(keyword));
        QTest::mouseClick(Find<QPushButton>("按钮采集"), Qt::LeftButton);
    }
};

TEST_F(OutcomeTest, TheWholeCompletionLineIsReadAtTheOpeningSize) {
    ASSERT_NE(Line(), nullptr);
    EXPECT_EQ(window->size(),
              QSize(app::MainWindow::kMinimumWidth, app::MainWindow::kMinimumHeight));
    sim.SetAnswer(Endpoint::Search, sim::Answer::LoginRedirect, 1);
    Press("abc");
    ASSERT_TRUE(WaitForFlag("已结束"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Line()->text().startsWith(U("完成")); }, 10000));
    // The progress line beside it says only that the work ended.
    EXPECT_EQ(Panel()->Text(), U("完成"));
    EXPECT_TRUE(Line()->text().endsWith(U("（本次 1 页受阻）"))) << Line()->text().toStdString();
    EXPECT_TRUE(Line()->isVisible());
    EXPECT_TRUE(Line()->TextFits()) << Line()->text().toStdString();
    // Between the tabs and the status bar, clear of both.
    EXPECT_FALSE(Line()->geometry().intersects(Find<QWidget>("高级选择夹1")->geometry()));
    EXPECT_FALSE(Line()->geometry().intersects(Find<QWidget>("状态条1")->geometry()));
    // Page 1's controls keep their places at the opening size.
    EXPECT_EQ(Find<QWidget>("分组框4")->geometry(), QRect(10, 24, 490, 55));
    EXPECT_EQ(Find<QWidget>("分组框2")->geometry(), QRect(504, 24, 129, 55));
    EXPECT_EQ(Find<QWidget>("分组框3")->geometry(), QRect(636, 24, 127, 55));
    EXPECT_EQ(Find<QWidget>("分组框1")->geometry(), QRect(767, 24, 98, 55));
    EXPECT_EQ(Find<QWidget>("标签1")->geometry(), QRect(735, 6, 64, 16));
    EXPECT_TRUE(window->grab().save(ScreenshotPath("outcome-blocked-press.png")));
}

TEST_F(OutcomeTest, ExportsImportsAndOpeningsAreConfirmedWithoutABox) {
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("dp_outcome_" + std::to_string(ProcessId()));
    std::filesystem::remove_all(dataDir);
    app::HistoryPage* history = window->OpenHistory(dataDir);
    window->findChild<QComboBox*>(U("组合框2"))->setCurrentIndex(2);  // 前1页
    Press("abc");
    ASSERT_TRUE(WaitForFlag("已结束"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Line()->text().startsWith(U("完成")); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->messages.isEmpty(); }, 10000));
    const int boxes = static_cast<int>(dialogs->messages.size());
    const int rows = window->Table().RowCount();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString items = dir.filePath(U("连衣裙.csv"));
    dialogs->SetNextFileName(items);
    QTest::mouseClick(Find<QPushButton>("按钮导出"), Qt::LeftButton);
    ASSERT_TRUE(FileWorkDone());
    EXPECT_EQ(Line()->text(), U("已导出 %1 行到 连衣裙.csv").arg(rows));

    auto* tabs = Find<QTabWidget>("高级选择夹1");
    tabs->setCurrentIndex(1);
    dialogs->SetNextFileName(dir.filePath(QStringLiteral("grid.csv")));
    Find<QPushButton>("按钮导出分析")->click();
    ASSERT_TRUE(FileWorkDone());
    EXPECT_EQ(Line()->text(), U("已导出分析（168 个时段和依据）到 grid.csv"));

    dialogs->SetNextOpenFileName(items);
    history->ImportFile();
    // The file is read off the UI thread; the line says so meanwhile.
    EXPECT_EQ(Line()->text(), U("正在读取 连衣裙.csv…"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Line()->text() == U("已导入 %1 行（连衣裙.csv）").arg(rows); }, 10000))
        << Line()->text().toStdString();

    auto* list = Find<QTableWidget>("历史列表");
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowCount() > 0; }, 5000));
    list->selectRow(0);
    history->OpenSelected();
    ASSERT_TRUE(FileWorkDone());
    EXPECT_TRUE(Line()->text().startsWith(U("已打开 1 次采集，"))) << Line()->text().toStdString();
    EXPECT_TRUE(Line()->TextFits());
    EXPECT_EQ(dialogs->messages.size(), boxes);
    RemoveAfterWindow(dataDir);
}

}  // namespace
}  // namespace dp::tests
