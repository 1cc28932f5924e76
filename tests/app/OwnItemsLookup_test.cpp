// The own items' lookups on the simulated marketplace: the same sources as a
// press's lookups, their times in the list and the store, a plan from them.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <map>
#include <set>

#include "Screenshots.h"
#include "SimWindowFixture.h"
#include "app/OwnItemsPage.h"
#include "app/ProgressPanel.h"
#include "sim/SimMarketplace.h"
#include "text/Cp936.h"
#include "text/DateTime.h"

namespace dp::tests {
namespace {

using sim::Answer;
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
    void FailEverySource(const std::string& itemId) { SetEverySource(itemId, Fault::Refuse); }
    // The three items pasted on the own items' tab, no source answering the
    // second (kSilent).
    app::OwnItemsPage* PasteWithOneSilent() {
        SetEverySource(kSilent, Fault::Silent);
        auto* page = window->findChild<app::OwnItemsPage*>();
        Find<QTabWidget>("高级选择夹1")->setCurrentWidget(page);
        Paste();
        return page;
    }
    static constexpr const char* kSilent = "620000000002";

  private:
    void SetEverySource(const std::string& itemId, Fault fault) {
        for (Endpoint endpoint : {Endpoint::ServiceA, Endpoint::ServiceB, Endpoint::ItemPage})
            sim.SetItemFault(itemId, endpoint, fault);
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
        unknown += plan->item(r, 6)->text().startsWith(U("下架时间未知")) ? 1 : 0;
    EXPECT_EQ(unknown, 1);
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

// The marketplace blocks the own items' pages (the services know no time):
// each item keeps the failure text and is placed as unknown, and the
// status line says which source blocked and what to do; the blocked source
// is asked once.
TEST_F(OwnItemsLookupTest, ItemsWhoseSourcesAreBlockedEndInTheFailureText) {
    const struct {
        Answer answer;
        const char* line;  // in the status line
        const char* hint;
    } cases[] = {
        {Answer::LoginRedirect, "商品页面：要求登录", "点“登录 Cookie”粘贴"},
        {Answer::Verification, "商品页面：要求验证", "完成验证"},
        {Answer::Forbidden, "商品页面：拒绝访问", "请等一段时间"},
    };
    auto* page = window->findChild<app::OwnItemsPage*>();
    auto* lookUp = Find<QPushButton>("按钮查询我的宝贝");
    auto* status = Find<QLabel>("我的宝贝状态");
    Paste();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        sim.ClearFaults();
        sim.ClearRequestLog();
        sim.SetFault(Endpoint::ServiceA, Fault::NoMarkers);
        sim.SetFault(Endpoint::ServiceB, Fault::NoMarkers);
        sim.SetAnswer(Endpoint::ItemPage, c.answer);
        QTest::mouseClick(lookUp, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return lookUp->isEnabled(); }, 60000));
        int itemPages = 0;
        for (const auto& request : sim.RequestLog())
            itemPages += request.path == "/item.htm" ? 1 : 0;
        EXPECT_EQ(itemPages, 1);
        for (const OwnItem& item : page->Items())
            EXPECT_EQ(item.delistText, "连接错误！") << item.itemId;
        EXPECT_TRUE(status->text().startsWith(
            U("查询结束：3件宝贝中0件有下架时间。这次查询的3件一个下架时间也没有查到。")))
            << status->text().toStdString();
        EXPECT_FALSE(status->text().contains(U("数据采集完毕"))) << status->text().toStdString();
        EXPECT_TRUE(status->text().contains(U(c.line))) << status->text().toStdString();
        EXPECT_TRUE(status->text().contains(U(c.hint))) << status->text().toStdString();
        QTest::mouseClick(Find<QPushButton>("按钮生成计划"), Qt::LeftButton);
        auto* plan = Find<QTableWidget>("计划表");
        ASSERT_EQ(plan->rowCount(), 3);
        for (int r = 0; r < plan->rowCount(); ++r) {
            EXPECT_EQ(plan->item(r, 2)->text(), U("连接错误！"));
            EXPECT_EQ(plan->item(r, 5)->text(), U("重新上架"));
            EXPECT_TRUE(plan->item(r, 6)->text().startsWith(U("下架时间未知")));
        }
    }
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

// A restart over the same store brings back the list with what the last
// lookups found: the times and the failure texts.
TEST_F(OwnItemsLookupTest, ARestartKeepsTheTimesTheLookupsFound) {
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("dp_ownlookups_" + std::to_string(ProcessId()));
    std::filesystem::remove_all(dataDir);
    window->OpenHistory(dataDir);
    FailEverySource("620000000003");
    Paste();
    auto* lookUp = Find<QPushButton>("按钮查询我的宝贝");
    QTest::mouseClick(lookUp, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookUp->isEnabled(); }, 60000));
    const std::vector<OwnItem> found = window->findChild<app::OwnItemsPage*>()->Items();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_NE(TextToDateTime(found[0].delistText), EarliestDateTime());
    EXPECT_EQ(found[2].delistText, "连接错误！");

    window.reset();
    Endpoints urls;
    urls.searchHost = urls.serviceAHost = urls.serviceBHost = sim.BaseUrl();
    MakeWindow(urls);
    window->OpenHistory(dataDir);
    ASSERT_TRUE(FileWorkDone());
    const auto* page = window->findChild<app::OwnItemsPage*>();
    ASSERT_EQ(page->Items().size(), 3u);
    // The table shows them too (whole in the tooltip), in whatever order it is sorted.
    auto* table = Find<QTableWidget>("计划表");
    ASSERT_EQ(table->rowCount(), 3);
    std::map<QString, QString> shown;
    for (int r = 0; r < table->rowCount(); ++r)
        shown[table->item(r, 0)->text()] = table->item(r, 2)->toolTip();
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(found[i].itemId);
        EXPECT_EQ(page->Items()[i].itemId, found[i].itemId);
        EXPECT_EQ(page->Items()[i].title, found[i].title);
        EXPECT_EQ(page->Items()[i].delistText, found[i].delistText);
        // When each time was found comes back with it.
        EXPECT_EQ(page->Items()[i].foundAt, found[i].foundAt);
        const QStringList tip = shown[QString::fromStdString(found[i].itemId)].split(U("\n"));
        EXPECT_EQ(tip[0], QString::fromStdString(found[i].delistText));
        EXPECT_EQ(tip.size() > 1 && tip[1].startsWith(U("查于 ")), i < 2);
    }
    window.reset();
    std::filesystem::remove_all(dataDir);
}

// The window's stop button stops the own items' lookups: what was found
// stays, the item the stop came before has neither a time nor a failure.
TEST_F(OwnItemsLookupTest, TheStopButtonStopsTheLookups) {
    auto* page = PasteWithOneSilent();
    auto* tabs = Find<QTabWidget>("高级选择夹1");
    const std::string silent = kSilent;
    auto* lookUp = Find<QPushButton>("按钮查询我的宝贝");
    auto* status = Find<QLabel>("我的宝贝状态");
    QTest::mouseClick(lookUp, Qt::LeftButton);
    // The other two are found; the silent one waits for its answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text().contains(U("2 / 3")); }, 60000))
        << status->text().toStdString();
    // The times found so far show in their rows while the last one waits.
    auto* table = Find<QTableWidget>("计划表");
    const auto shownTimes = [&] {
        int shown = 0;
        for (int r = 0; r < table->rowCount(); ++r) {
            const QString text = table->item(r, 2)->text();
            const bool ofSilent = table->item(r, 0)->text() == QString::fromStdString(silent);
            EXPECT_TRUE(!ofSilent || text.isEmpty()) << r;
            shown += text.isEmpty() ? 0 : 1;
        }
        return shown;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownTimes() == 2; }, 60000));
    QImage(window->grab().toImage()).save(ScreenshotPath("own-items-looking-up.png"));
    tabs->setCurrentIndex(0);
    auto* stop = Find<QPushButton>("按钮停止");
    ASSERT_TRUE(stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookUp->isEnabled(); }, 60000));
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(status->text().startsWith(U("查询已停止：3件宝贝中2件有下架时间，1件没有查到")))
        << status->text().toStdString();
    tabs->setCurrentWidget(page);
    QCoreApplication::processEvents();
    QImage(window->grab().toImage()).save(ScreenshotPath("own-items-stopped.png"));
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

// While the lookups run, the plan's button waits, and the window's
// progress line follows them. After a stop, "查询下架时间" asks only the item
// the stop came before, and the plan made in between is marked out of date
// once its times change; "全部重新查询" asks every item again.
TEST_F(OwnItemsLookupTest, ThePlanWaitsAndTheLookupsResume) {
    auto* page = PasteWithOneSilent();
    const std::string silent = kSilent;
    auto* lookUp = Find<QPushButton>("按钮查询我的宝贝");
    auto* lookUpAll = Find<QPushButton>("按钮重新查询我的宝贝");
    auto* status = Find<QLabel>("我的宝贝状态");
    auto* summary = Find<QLabel>("计划摘要");
    auto* progress = window->findChild<app::ProgressPanel*>();
    QTest::mouseClick(lookUp, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text().contains(U("2 / 3")); }, 60000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return progress->Text() == U("我的宝贝：查询下架时间 2/3"); }, 60000))
        << progress->Text().toStdString();

    // The plan cannot be made while they run: its button waits.
    auto* plan = Find<QPushButton>("按钮生成计划");
    EXPECT_FALSE(plan->isEnabled());
    QTest::mouseClick(plan, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messages.isEmpty());
    EXPECT_FALSE(page->PlanCurrent());

    QTest::mouseClick(Find<QPushButton>("按钮停止"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookUp->isEnabled(); }, 60000));
    EXPECT_TRUE(progress->Text().startsWith(U("我的宝贝：查询已停止：")))
        << progress->Text().toStdString();
    QTest::mouseClick(Find<QPushButton>("按钮生成计划"), Qt::LeftButton);
    ASSERT_TRUE(page->PlanCurrent());
    EXPECT_TRUE(summary->text().startsWith(U("保持"))) << summary->text().toStdString();

    // Lookup requests name their item in the address or the body.
    const auto askedIds = [&] {
        std::set<std::string> ids;
        for (const auto& request : sim.RequestLog()) {
            if (request.path == "/search" || request.path.rfind("/40", 0) == 0)
                continue;
            for (const char* id : {"620000000001", "620000000002", "620000000003"})
                if ((request.query + request.body).find(id) != std::string::npos)
                    ids.insert(id);
        }
        return ids;
    };
    sim.ClearFaults();
    sim.ClearRequestLog();
    QTest::mouseClick(lookUp, Qt::LeftButton);
    ASSERT_FALSE(lookUp->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookUp->isEnabled(); }, 60000));
    EXPECT_EQ(askedIds(), (std::set<std::string>{silent}));
    EXPECT_TRUE(status->text().startsWith(
        U("查询结束：3件宝贝中3件有下架时间。这次查询了没有下架时间或下架时间已过期的1件。")))
        << status->text().toStdString();
    EXPECT_FALSE(page->PlanCurrent());
    EXPECT_TRUE(summary->text().startsWith(U("【计划已过期"))) << summary->text().toStdString();
    QTest::mouseClick(Find<QPushButton>("按钮导出计划"), Qt::LeftButton);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(U("计划已过期")));
    dialogs->messages.clear();

    // Every item has its time now: the first choice has nothing to ask.
    QTest::mouseClick(lookUp, Qt::LeftButton);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].text.contains(U("全部重新查询")));
    dialogs->messages.clear();
    sim.ClearRequestLog();
    QTest::mouseClick(lookUpAll, Qt::LeftButton);
    ASSERT_FALSE(lookUp->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookUp->isEnabled(); }, 60000));
    EXPECT_EQ(askedIds().size(), 3u);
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
