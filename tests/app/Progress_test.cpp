// The progress line and the stop button of page 1 on the simulated
// marketplace: at rest, while work runs, after completion and after a stop.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "SimWindowFixture.h"
#include "app/OutcomeLine.h"
#include "app/ProgressPanel.h"

namespace dp::tests {
namespace {

using sim::Endpoint;
using sim::Fault;

class ProgressTest : public SimWindowFixture {
  protected:
    app::ProgressPanel* Panel() const { return Find<app::ProgressPanel>("进度"); }
    QPushButton* Stop() const { return Find<QPushButton>("按钮停止"); }
    void Press(const char* keyword) {
        Find<QLineEdit>("编辑框1")->setText(U(keyword));
        QTest::mouseClick(Find<QPushButton>("按钮采集"), Qt::LeftButton);
    }
};

TEST_F(ProgressTest, ReadsReadyAtRestAndAfterARefusedPress) {
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->Text(), U("就绪"));
    ASSERT_NE(Stop(), nullptr);
    EXPECT_EQ(Stop()->text(), U("停止"));
    EXPECT_FALSE(Stop()->isEnabled());
    Press("");  // refused for its empty keyword
    QCoreApplication::processEvents();
    EXPECT_EQ(Panel()->Text(), U("就绪"));
    EXPECT_EQ(window->windowTitle(), app::MainWindow::Caption());
}

TEST_F(ProgressTest, CountsWhileWorkRunsAndSumsUpTheTableAtCompletion) {
    sim.SetLatencyMs(Endpoint::ServiceA, 150);
    window->findChild<QComboBox*>(U("组合框2"))->setCurrentIndex(2);  // 前1页
    Press("abc");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panel()->Text().startsWith(U("采集中")); }, 5000));
    EXPECT_TRUE(Stop()->isEnabled());
    EXPECT_TRUE(window->windowTitle().endsWith(app::MainWindow::Caption()));
    EXPECT_NE(window->windowTitle(), app::MainWindow::Caption());
    ASSERT_TRUE(WaitForFlag("已结束"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panel()->Text().startsWith(U("完成")); }, 5000));
    const int items =
        static_cast<int>(std::min<size_t>(48, sim.SearchItems("abc", 1, 1, 0).size()));
    EXPECT_EQ(Panel()->Text(), U("完成"));
    EXPECT_EQ(window->Outcome()->text(), U("完成：%1 件商品，%1 个下架时间，0 个失败").arg(items));
    EXPECT_FALSE(Stop()->isEnabled());
    EXPECT_EQ(window->windowTitle(), app::MainWindow::Caption());

    // The same keyword again: the press says its items were already there.
    Press("abc");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->Outcome()->text().contains(U("%1 件已在表中").arg(items)); }, 10000));
    ASSERT_TRUE(WaitForFlag("已结束"));
}

// One page of three comes back as a login page: the line counts it while
// the lookups of the other two run, and the message names the page.
TEST_F(ProgressTest, BlockedPagesAreCountedWhileRunningAndNamedAtCompletion) {
    sim.SetLatencyMs(Endpoint::ServiceA, 150);
    sim.SetAnswer(Endpoint::Search, sim::Answer::LoginRedirect, 1);
    Press("abc");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString text = Panel()->Text();
            return text.startsWith(U("采集中：页面 3/3（1 页受阻）")) || text.startsWith(U("完成"));
        },
        10000));
    EXPECT_TRUE(Panel()->Text().startsWith(U("采集中"))) << Panel()->Text().toStdString();
    ASSERT_TRUE(WaitForFlag("已结束"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panel()->Text().startsWith(U("完成")); }, 5000));
    EXPECT_TRUE(window->Outcome()->text().endsWith(U("（本次 1 页受阻）")))
        << window->Outcome()->text().toStdString();
    ASSERT_EQ(dialogs->messages.size(), 1);
    const QString message = dialogs->messages[0].text;
    EXPECT_TRUE(message.startsWith(U("数据采集完毕，但有页面没有取到商品：")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(U("页：淘宝要求登录"))) << message.toStdString();
    EXPECT_TRUE(message.contains(U("“登录 Cookie”"))) << message.toStdString();
}

TEST_F(ProgressTest, StopEndsTheWorkWithoutAMessageAndSaysSo) {
    sim.SetFault(Endpoint::Search, Fault::Silent);
    Press("abc");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.RequestLog().size() == 3; }, 5000));
    ASSERT_TRUE(Stop()->isEnabled());
    QTest::mouseClick(Stop(), Qt::LeftButton);
    ASSERT_TRUE(WaitForFlag("已结束", 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panel()->Text() == U("已停止"); }, 5000));
    // What the stop kept, once, in the outcome line.
    EXPECT_EQ(window->Outcome()->text(), U("已停止：0 件商品，0 个下架时间，0 个失败"));
    EXPECT_FALSE(Stop()->isEnabled());
    EXPECT_TRUE(dialogs->messages.isEmpty());
    EXPECT_EQ(window->Table().RowCount(), 136);

    // The next press runs normally.
    sim.SetFault(Endpoint::Search, Fault::None);
    Press("abc");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panel()->Text().startsWith(U("完成")); }, 60000));
    // The completion message reaches the window a moment after the work has
    // ended, which the panel may already show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->messages.isEmpty(); }, 10000));
    EXPECT_EQ(dialogs->messages.size(), 1);
}

}  // namespace
}  // namespace dp::tests
