// At its start the window says what the last weekly watch found, on the
// outcome line below the tabs, with the way to its report, which Tab reaches.
#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include "WindowFixture.h"
#include "app/OutcomeLine.h"
#include "app/WatchPage.h"
#include "store/CollectionStore.h"
#include "support/TempFolder.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

class WatchReminderTest : public WindowFixture {
  protected:
    const std::filesystem::path dataDir = NewTempFolder("dp-watch-reminder-");
    void TearDown() override {
        WindowFixture::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    void RecordRun(const std::string& findings) {
        auto opened = CollectionStore::Open(StoreFileIn(dataDir));
        ASSERT_TRUE(opened.store) << opened.message;
        WatchRunRecord run{
            0,       1'797'210'000, 1'797'210'060, 0, (dataDir / "watch" / "report.html").string(),
            findings};
        opened.store->SaveWatchRun(run, {});
    }
};

TEST_F(WatchReminderTest, TheLastRunsFindingsShowAtTheStartWithTheirReport) {
    RecordRun("本周提醒：2件宝贝该换时段");
    MakeWindow();
    window->OpenHistory(dataDir);
    app::OutcomeLine* line = window->Outcome();
    // It names the run it is of.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return line->text().contains(
                U("每周关注（2026-12-14 09:00）：本周提醒：2件宝贝该换时段"));
        },
        10000))
        << line->text().toStdString();
    EXPECT_TRUE(line->text().contains(U("report.html\">打开报告</a>")))
        << line->text().toStdString();
    EXPECT_TRUE(line->focusPolicy() & Qt::TabFocus);
    // The link opens the report, through the window's dialogs.
    const QString link =
        QUrl::fromLocalFile(QString::fromStdString((dataDir / "watch" / "report.html").string()))
            .toString();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name),
              U("结果：每周关注（2026-12-14 09:00）：本周提醒：2件宝贝该换时段（打开报告）"));
    emit line->linkActivated(link);
    ASSERT_EQ(dialogs->openedUrls.size(), 1);
    EXPECT_EQ(dialogs->openedUrls[0].toString(), link);
    // Read, the reminder goes.
    EXPECT_EQ(line->text(), QString());
    // The page of its own, by its number.
    auto* tabs = Find<QTabWidget>("高级选择夹1");
    EXPECT_EQ(tabs->indexOf(window->Watch()), tabs->count() - 1);
    QTest::keyClick(window.get(), Qt::Key_6, Qt::AltModifier);
    EXPECT_EQ(tabs->currentWidget(), window->Watch());
    EXPECT_EQ(line->focusPolicy(), Qt::NoFocus);
}

TEST_F(WatchReminderTest, AReportOpenedIsNotRemindedOfAgain) {
    RecordRun("本周提醒：2件宝贝该换时段");
    MakeWindow();
    window->OpenHistory(dataDir);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->Outcome()->text().contains(U("本周提醒")); }, 10000));
    // Opened from the page's own link.
    auto* lastRun = Find<QLabel>("上次运行");
    ASSERT_NE(lastRun, nullptr);
    emit lastRun->linkActivated(
        QUrl::fromLocalFile(QString::fromStdString((dataDir / "watch" / "report.html").string()))
            .toString());
    EXPECT_EQ(window->Outcome()->text(), QString());
    // The next start does not remind of it.
    CloseWindow();
    MakeWindow();
    window->OpenHistory(dataDir);
    QSignalSpy refreshed(window->Watch(), &app::WatchPage::refreshed);
    window->Watch()->Refresh();
    ASSERT_TRUE(refreshed.wait(10000));
    EXPECT_FALSE(window->Outcome()->text().contains(U("本周提醒")));
    EXPECT_TRUE(window->Watch()->LastRunLine().isEmpty());
}

TEST_F(WatchReminderTest, ARunWithNothingToActOnLeavesTheLineEmpty) {
    RecordRun("");
    MakeWindow();
    window->OpenHistory(dataDir);
    // The store's answers come in order: after this one, the first too.
    QSignalSpy refreshed(window->Watch(), &app::WatchPage::refreshed);
    window->Watch()->Refresh();
    ASSERT_TRUE(refreshed.wait(10000));
    EXPECT_FALSE(window->Outcome()->text().contains(U("本周提醒")));
}

}  // namespace
}  // namespace dp::tests
