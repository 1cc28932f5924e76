// The plan on the tab of the seller's own items is out of date exactly when
// the data it was made from changed: a collection, a lookup, an edit of the
// list or a relist moment coming near. Looking at another tab changes
// nothing; an out-of-date plan says why and refuses its exports.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "WindowFixture.h"
#include "app/AnalysisPage.h"
#include "app/OwnItemsPage.h"
#include "support/TestClock.h"
#include "text/Clock.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

class PlanStaleWindowTest : public WindowFixture {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("dp_planstale_" + std::to_string(ProcessId()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        MakeWindow();
        tabs = Find<QTabWidget>("高级选择夹1");
        page = window->findChild<app::OwnItemsPage*>();
        summary = Find<QLabel>("计划摘要");
        AddCompetitor("900000000001", "2026-12-16 03:00:00");
        tabs->setCurrentWidget(page);
        Find<QPlainTextEdit>("我的宝贝列表")->setPlainText(U("620000000001\n620000000002\n"));
        ASSERT_TRUE(page->ReadList());
        page->SetTimes(
            {{"620000000001", "2026-12-13 22:05:00"}, {"620000000002", "2026-12-15 03:10:00"}});
        MakePlan();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        fs::remove_all(dir);
    }
    void AddCompetitor(const std::string& id, const std::string& delist) {
        ItemTable& items = window->Table();
        const RowId row = items.AppendEmptyRows(1)[0];
        items.SetCellById(row, kColItemId, id);
        items.SetCellById(row, kColDelist, delist);
        items.SetCellById(row, kColCount, "7");
    }
    void MakePlan() {
        QTest::mouseClick(Find<QPushButton>("按钮生成计划"), Qt::LeftButton);
        ASSERT_TRUE(page->PlanCurrent());
        ASSERT_FALSE(summary->text().startsWith(U("【"))) << summary->text().toStdString();
    }
    // Exports the plan; the refusal's text, or "" when it was written.
    QString Export() {
        dialogs->messages.clear();
        dialogs->SetNextFileName(QString::fromStdString((dir / "plan.csv").string()));
        QTest::mouseClick(Find<QPushButton>("按钮导出计划"), Qt::LeftButton);
        EXPECT_TRUE(FileWorkDone());
        return dialogs->messages.isEmpty() ? QString() : dialogs->messages[0].text;
    }
    static QString Mark(const char* why) {
        return U("【计划已过期：%1，请重新点“生成计划”】").arg(U(why));
    }
    // The export is refused with the reason, which the summary then leads with.
    void ExpectStale(const char* why) {
        EXPECT_EQ(Export(), U("计划已过期（%1）：请先重新点“生成计划”。").arg(U(why)));
        EXPECT_TRUE(summary->text().startsWith(Mark(why))) << summary->text().toStdString();
    }

    // Sunday 13 December 2026, 10:00 in the marketplace.
    TestClock clock{TestClock::Mode::Manual,
                    SystemTime(std::chrono::seconds(
                        UnixSecondsFromMarketTime(MakeDateTime(2026, 12, 13, 10, 0, 0))))};
    fs::path dir;
    QTabWidget* tabs = nullptr;
    app::OwnItemsPage* page = nullptr;
    QLabel* summary = nullptr;
};

TEST_F(PlanStaleWindowTest, VisitingTheAnalysisTabChangesNothing) {
    tabs->setCurrentWidget(window->findChild<app::AnalysisPage*>());
    tabs->setCurrentWidget(page);
    EXPECT_TRUE(page->PlanCurrent());
    EXPECT_EQ(Export(), QString());
}

TEST_F(PlanStaleWindowTest, ANewCollectionMarksItAndTheNextPlanTakesIt) {
    tabs->setCurrentIndex(0);
    AddCompetitor("900000000002", "2026-12-14 21:40:00");
    tabs->setCurrentWidget(page);
    ExpectStale("竞品数据变了（新的采集、导入或打开的历史记录）");
    MakePlan();
    // The plan was made from the table as it stands, the new row too.
    EXPECT_EQ(window->findChild<app::AnalysisPage*>()->Analysis().countedItems, 2);
    EXPECT_EQ(Export(), QString());
}

TEST_F(PlanStaleWindowTest, ALookupMarksIt) {
    page->SetTimes({{"620000000002", "2026-12-16 15:10:00"}});
    ExpectStale("宝贝的下架时间重新查过了");
}

TEST_F(PlanStaleWindowTest, AnEditOfTheListMarksIt) {
    Find<QPlainTextEdit>("我的宝贝列表")->setPlainText(U("620000000001\n"));
    // Said once the typing pauses, before any button.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return summary->text().startsWith(Mark("我的宝贝列表改了")); }, 5000))
        << summary->text().toStdString();
    ExpectStale("我的宝贝列表改了");
}

TEST_F(PlanStaleWindowTest, ARelistMomentComingNearMarksIt) {
    // The night item relists on Monday at 22:30; ten minutes before, the
    // plan has run out.
    const PlanRow& moved = page->Plan().rows[1];
    ASSERT_EQ(RelistText(moved), "2026-12-14 22:30:00");
    clock.Advance(std::chrono::minutes(36 * 60 + 19));
    EXPECT_EQ(Export(), QString());
    clock.Advance(std::chrono::minutes(1));
    ExpectStale("有宝贝的重新上架时刻已过或不到10分钟");
}

}  // namespace
}  // namespace dp::tests
