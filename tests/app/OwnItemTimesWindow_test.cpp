// On the tab of the seller's own items a time shows when it was found, a
// failed lookup stands beside the time it could not replace, and a fresh
// list has nothing to ask again.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "WindowFixture.h"
#include "app/OwnItemsPage.h"
#include "support/TestClock.h"
#include "text/Clock.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

class OwnItemTimesWindowTest : public WindowFixture {
  protected:
    void SetUp() override {
        MakeWindow();
        page = window->findChild<app::OwnItemsPage*>();
        table = Find<QTableWidget>("计划表");
        Find<QTabWidget>("高级选择夹1")->setCurrentWidget(page);
        Find<QPlainTextEdit>("我的宝贝列表")->setPlainText(U("620000000001\n620000000002\n"));
        ASSERT_TRUE(page->ReadList());
    }
    QTableWidgetItem* TimeCell(int row) const { return table->item(row, 2); }

    // Sunday 13 December 2026, 10:00 in the marketplace.
    TestClock clock{TestClock::Mode::Manual,
                    SystemTime(std::chrono::seconds(
                        UnixSecondsFromMarketTime(MakeDateTime(2026, 12, 13, 10, 0, 0))))};
    app::OwnItemsPage* page = nullptr;
    QTableWidget* table = nullptr;
};

TEST_F(OwnItemTimesWindowTest, AFailedLookupNeverReplacesAKnownTime) {
    page->SetTimes({{"620000000001", "2026-12-13 22:05:00"}});
    EXPECT_TRUE(TimeCell(0)->toolTip().contains(U("查于 12-13 10:00")))
        << TimeCell(0)->toolTip().toStdString();
    clock.Advance(std::chrono::hours(2));
    page->SetTimes({{"620000000001", "连接错误！"}, {"620000000002", "错误时间！"}});
    EXPECT_EQ(page->Items()[0].delistText, "2026-12-13 22:05:00");
    EXPECT_EQ(TimeCell(0)->text(), U("星期日 22:05（连接错误！）"));
    EXPECT_TRUE(TimeCell(0)->toolTip().contains(U("查于 12-13 10:00")));
    // Without a time, the failure is the reason the cell shows.
    EXPECT_EQ(TimeCell(1)->text(), U("错误时间！"));
    // A plan uses the time that stayed.
    QTest::mouseClick(Find<QPushButton>("按钮生成计划"), Qt::LeftButton);
    EXPECT_TRUE(page->Plan().rows[0].timeKnown);
    EXPECT_EQ(TimeCell(0)->text(), U("星期日 22:05（连接错误！）"));
}

TEST_F(OwnItemTimesWindowTest, FreshTimesAreNotAskedAgain) {
    page->SetTimes(
        {{"620000000001", "2026-12-13 22:05:00"}, {"620000000002", "2026-12-14 21:05:00"}});
    QTest::mouseClick(Find<QPushButton>("按钮查询我的宝贝"), Qt::LeftButton);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(U("所有宝贝的下架时间都是7天内查到的")))
        << dialogs->messages[0].text.toStdString();
    // A week later both are due again.
    clock.Advance(std::chrono::hours(24 * 7 + 1));
    EXPECT_EQ(ItemsToLookUp(page->Items(), LookUpWhich::WithoutTime, Now()).size(), 2u);
}

}  // namespace
}  // namespace dp::tests
