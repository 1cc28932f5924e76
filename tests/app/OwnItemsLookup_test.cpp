// The own items' lookups on the simulated marketplace: the same sources as a
// press's lookups, their times in the list and the store, a plan from them.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "SimWindowFixture.h"
#include "app/OwnItemsPage.h"
#include "sim/SimMarketplace.h"
#include "text/DateTime.h"

namespace dp::tests {
namespace {

using sim::Endpoint;
using sim::Fault;

class OwnItemsLookupTest : public SimWindowFixture {
  protected:
    void Paste() {
        Find<QPlainTextEdit>("我的宝贝列表")
            ->setPlainText(U("https://item.taobao.com/item.htm?id=620000000001\n"
                             "620000000002\t连衣裙\n620000000003  半身裙\n"));
    }
    // Every lookup source fails for this item.
    void FailEverySource(const std::string& itemId) {
        for (Endpoint endpoint : {Endpoint::ServiceA, Endpoint::ServiceB, Endpoint::ItemPage})
            sim.SetItemFault(itemId, endpoint, Fault::Refuse);
    }
};

TEST_F(OwnItemsLookupTest, LooksUpEveryItemThenPlansThem) {
    auto* page = window->findChild<app::OwnItemsPage*>();
    const std::string failing = "620000000003";
    FailEverySource(failing);
    Paste();
    auto* lookUp = Find<QPushButton>("按钮查询我的宝贝");
    QTest::mouseClick(lookUp, Qt::LeftButton);
    EXPECT_FALSE(lookUp->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookUp->isEnabled(); }, 60000));
    ASSERT_EQ(page->Items().size(), 3u);
    for (const OwnItem& item : page->Items()) {
        SCOPED_TRACE(item.itemId);
        if (item.itemId == failing) {
            // The failure keeps its text; it is no time.
            EXPECT_FALSE(item.delistText.empty());
            EXPECT_EQ(TextToDateTime(item.delistText), EarliestDateTime());
            continue;
        }
        const auto truth = sim.ItemById(item.itemId);
        ASSERT_TRUE(truth.has_value());
        EXPECT_EQ(UnixSecondsFromMarketTime(TextToDateTime(item.delistText)),
                  truth->delistUnixSeconds);
    }
    EXPECT_TRUE(Find<QLabel>("我的宝贝状态")->text().contains(U("2件有下架时间")));
    // Only the lookup services and item pages were asked, never a search page.
    for (const auto& request : sim.RequestLog())
        EXPECT_NE(request.path, "/search");
    QTest::mouseClick(Find<QPushButton>("按钮生成计划"), Qt::LeftButton);
    auto* plan = Find<QTableWidget>("计划表");
    ASSERT_EQ(plan->rowCount(), 3);
    int unknown = 0;
    for (int r = 0; r < plan->rowCount(); ++r)
        unknown += plan->item(r, 6)->text() == U("下架时间未知") ? 1 : 0;
    EXPECT_EQ(unknown, 1);
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

// The window's stop button stops the own items' lookups: what was found
// stays, the item the stop came before has neither a time nor a failure.
TEST_F(OwnItemsLookupTest, TheStopButtonStopsTheLookups) {
    auto* page = window->findChild<app::OwnItemsPage*>();
    auto* tabs = Find<QTabWidget>("高级选择夹1");
    const std::string silent = "620000000002";
    for (Endpoint endpoint : {Endpoint::ServiceA, Endpoint::ServiceB, Endpoint::ItemPage})
        sim.SetItemFault(silent, endpoint, Fault::Silent);
    tabs->setCurrentWidget(page);
    Paste();
    auto* lookUp = Find<QPushButton>("按钮查询我的宝贝");
    auto* status = Find<QLabel>("我的宝贝状态");
    QTest::mouseClick(lookUp, Qt::LeftButton);
    // The other two are found; the silent one waits for its answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text().contains(U("2 / 3")); }, 60000))
        << status->text().toStdString();
    tabs->setCurrentIndex(0);
    auto* stop = Find<QPushButton>("按钮停止");
    ASSERT_TRUE(stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookUp->isEnabled(); }, 60000));
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(status->text().startsWith(U("查询已停止：3件宝贝中2件有下架时间，1件没有查到")))
        << status->text().toStdString();
    ASSERT_EQ(page->Items().size(), 3u);
    for (const OwnItem& item : page->Items()) {
        SCOPED_TRACE(item.itemId);
        if (item.itemId == silent)
            EXPECT_EQ(item.delistText, "");
        else
            EXPECT_NE(TextToDateTime(item.delistText), EarliestDateTime());
    }
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(OwnItemsLookupTest, ClosingDuringTheLookupsEndsThem) {
    for (Endpoint endpoint : {Endpoint::ServiceA, Endpoint::ServiceB, Endpoint::ItemPage})
        sim.SetFault(endpoint, Fault::Silent);
    Paste();
    QTest::mouseClick(Find<QPushButton>("按钮查询我的宝贝"), Qt::LeftButton);
    // A request to a lookup source (the update check asks the same server).
    const auto lookupAsked = [&] {
        for (const auto& request : sim.RequestLog()) {
            if (request.path == "/item.htm" || request.path.rfind("/xjsj", 0) == 0 ||
                request.path.rfind("/stock_oper", 0) == 0)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(lookupAsked, 60000));
    // The close cancels the silent lookups and joins their threads.
    window->close();
    window.reset();
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

}  // namespace
}  // namespace dp::tests
