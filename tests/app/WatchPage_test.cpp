// The weekly watch's page, tried as a seller would: two keywords added (one
// with the fifth page's own items), one removed, the weekly run set (its tools
// replaced: the user's scheduler is never touched), and the last run's
// findings with the link to its report. Screenshots go to the build tree.
#include "app/WatchPage.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <cstdlib>
#include <future>
#include <memory>

#ifndef _WIN32
#include "NotificationServer.h"
#endif
#include "Screenshots.h"
#include "app/StoreWorker.h"
#include "store/RememberedCookie.h"
#include "support/TempFolder.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class WatchPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        saved = old ? old : "";
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.string()));
        worker.Run(&worker,
                   [file = StoreFileIn(dir / "data")](
                       std::unique_ptr<CollectionStore>& store) -> std::function<void()> {
                       store = std::move(CollectionStore::Open(file).store);
                       return [] {};
                   });
        page.SetTools([this](const std::vector<std::string>& argv) {
            calls.push_back(argv);
            // As systemctl does: the timer it enables is linked into timers.target.wants.
            if (argv.size() > 2 && argv[2] == "enable") {
                const auto wants = dir / "systemd" / "user" / "timers.target.wants";
                std::error_code ec;
                std::filesystem::create_directories(wants, ec);
                std::filesystem::create_symlink(dir / "systemd" / "user" / argv.back(),
                                                wants / argv.back(), ec);
            }
            return 0;
        });
        page.SetOwnItems([] {
            return std::vector<OwnItem>{{"600000000001", "夏季连衣裙", ""},
                                        {"600000000013", "", ""}};
        });
        page.resize(900, 520);
        page.show();
    }
    void TearDown() override {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(saved));
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    template <typename W>
    W* Find(const char* name) {
        W* w = page.findChild<W*>(U(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Clicks and waits until every store job it started has answered.
    void Click(const char* name) {
        QSignalSpy refreshed(&page, &app::WatchPage::refreshed);
        QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton);
        ASSERT_TRUE(refreshed.wait(10000) || refreshed.count() > 0) << name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return worker.Idle(); }, 10000));
    }

    const std::filesystem::path dir = NewTempFolder("dp-watch-page-");
    std::string saved;
    app::StoreWorker worker;
    app::WatchPage page{worker, dir / "data"};
    std::vector<std::vector<std::string>> calls;
};

TEST_F(WatchPageTest, ASellerAddsTwoKeywordsSetsTheWeeklyRunAndSeesTheLastFindings) {
    Find<QLineEdit>("关注关键词")->setText(U("连衣裙"));
    page.findChild<QWidget*>(U("附上我的宝贝"))->setProperty("checked", true);
    Click("添加关注");
    Find<QLineEdit>("关注关键词")->setText(U("围巾"));
    page.findChild<QWidget*>(U("附上我的宝贝"))->setProperty("checked", false);
    Find<QComboBox>("关注范围")->setCurrentIndex(1);
    Find<QComboBox>("关注页数")->setCurrentIndex(0);
    Click("添加关注");
    QListWidget* list = Find<QListWidget>("关注列表");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), U("连衣裙  全网/人气/前3页  我的宝贝2件"));
    EXPECT_EQ(list->item(1)->text(), U("围巾  天猫/人气/前1页"));

    Find<QTimeEdit>("每周运行的时间")->setTime(QTime(9, 30));
    Click("设置每周运行");
    ASSERT_FALSE(calls.empty());
#ifdef _WIN32
    // The Task Scheduler's task, made (or replaced) from its definition.
    const std::vector<std::string>& made = calls.back();
    ASSERT_GE(made.size(), 4U);
    EXPECT_EQ(made[0], "schtasks");
    EXPECT_EQ(made[1], "/Create");
    EXPECT_EQ(made[3], "DelistPlannerWatch");
    EXPECT_EQ(made.back(), "/F");
#else
    EXPECT_EQ(calls.back().back(), "delist-planner-watch.timer");
#endif
    // Taken by the scheduler: set, with its time, for this window's own data folder.
    const QString said = Find<QLabel>("每周运行状态")->text();
    EXPECT_TRUE(said.startsWith(U("每周运行：已设置。")) && said.contains(U("每周 星期一 09:30")) &&
                said.contains(U("就是这里的数据文件夹")))
        << said.toStdString();

    // A run recorded meanwhile, as the scheduler's would be.
    worker.Run(&worker, [](std::unique_ptr<CollectionStore>& store) -> std::function<void()> {
        WatchRunRecord run{0, 1'797'210'000,        1'797'210'060,
                           0, "/tmp/w/report.html", "本周提醒：2件宝贝该换时段"};
        store->SaveWatchRun(run, {});
        return [] {};
    });
    QSignalSpy found(&page, &app::WatchPage::findings);
    page.Refresh();
    ASSERT_TRUE(found.wait(10000));
    EXPECT_EQ(found.front().at(0).toString(),
              U("每周关注（2026-12-14 09:00）：本周提醒：2件宝贝该换时段"));
    EXPECT_EQ(found.front().at(1).toString(), U("/tmp/w/report.html"));
    const QString last = Find<QLabel>("上次运行")->text();
    EXPECT_TRUE(last.contains(U("2026-12-14 09:00"))) << last.toStdString();
    EXPECT_TRUE(last.contains(U("file:///tmp/w/report.html"))) << last.toStdString();
    page.grab().save(ScreenshotPath("watch-page.png"));

    list->setCurrentRow(1);
    Click("删除关注");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(page.Listed().front().ownItems.size(), 2u);
    page.grab().save(ScreenshotPath("watch-page-removed.png"));
}

TEST_F(WatchPageTest, AddingAWatchedKeywordAgainKeepsItsOwnItemsAndSaysWhatChanged) {
    Find<QLineEdit>("关注关键词")->setText(U("连衣裙"));
    page.findChild<QWidget*>(U("附上我的宝贝"))->setProperty("checked", true);
    Click("添加关注");
    Find<QLineEdit>("关注关键词")->setText(U("连衣裙"));
    page.findChild<QWidget*>(U("附上我的宝贝"))->setProperty("checked", false);
    Find<QComboBox>("关注页数")->setCurrentIndex(0);
    Click("添加关注");
    QListWidget* list = Find<QListWidget>("关注列表");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), U("连衣裙  全网/人气/前1页  我的宝贝2件"));
    const QString said =
        U("已更新关注 连衣裙：搜索条件 全网/人气/前3页 → 全网/人气/前1页；我的宝贝2件保留");
    QLabel* status = Find<QLabel>("关注状态");
    EXPECT_EQ(status->text(), said);
    // The label's content reaches a screen reader.
    EXPECT_EQ(status->accessibleName(), U("关注状态：") + said);
    EXPECT_TRUE(Find<QLabel>("每周运行状态")->accessibleName().startsWith(U("每周运行状态：")));
    EXPECT_EQ(Find<QLabel>("上次运行")->accessibleName(), U("上次运行：还没有运行过每周关注。"));

    // Attaching the fifth page's list, now empty, removes them.
    page.SetOwnItems([] { return std::vector<OwnItem>{}; });
    Find<QLineEdit>("关注关键词")->setText(U("连衣裙"));
    page.findChild<QWidget*>(U("附上我的宝贝"))->setProperty("checked", true);
    Click("添加关注");
    EXPECT_EQ(list->item(0)->text(), U("连衣裙  全网/人气/前1页"));
    EXPECT_EQ(status->text(), U("已更新关注 连衣裙：我的宝贝 2件 → 0件"));
}

// "现在运行" passes the window's hosts and the kept cookie file, and never
// asks the run to wait for a notification's click.
TEST_F(WatchPageTest, ARunNowPassesTheWindowsHostsAndKeptCookie) {
    Endpoints endpoints;
    endpoints.searchHost = "http://127.0.0.1:8123";
    endpoints.serviceAHost = "http://127.0.0.1:8124";
    page.SetHostArguments(app::HostArguments(endpoints));
    const std::filesystem::path kept = dir / "config" / "login-cookie";
    page.SetCookieFile(kept);
    const QString data = QString::fromStdString((dir / "data").string());
    const QStringList bare = {U("watch"),
                              U("run"),
                              U("--data-dir"),
                              data,
                              U("--search-host"),
                              U("http://127.0.0.1:8123"),
                              U("--service-a-host"),
                              U("http://127.0.0.1:8124")};
    EXPECT_EQ(page.RunArguments(), bare + QStringList(U("--no-notify")));
    ASSERT_TRUE(SaveRememberedCookie(kept, "a=1"));
    const QStringList withCookie = {U("--cookie-file"), QString::fromStdString(kept.string()),
                                    U("--no-notify")};
    EXPECT_EQ(page.RunArguments(), bare + withCookie);
}

// A program that cannot start says so, and the button comes back.
TEST_F(WatchPageTest, ARunThatCannotStartSaysSo) {
    page.SetProgram(QString::fromStdString((dir / "no-such-program").string()));
    QSignalSpy told(&page, &app::WatchPage::told);
    QTest::mouseClick(Find<QPushButton>("现在运行"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.count() >= 2; }, 10000));
    EXPECT_TRUE(told.back().at(0).toString().startsWith(U("每周关注没有运行起来")))
        << told.back().at(0).toString().toStdString();
    EXPECT_TRUE(Find<QPushButton>("现在运行")->isEnabled());
}

#ifndef _WIN32
// With a notification server that never clicks, a run that waited for the
// click would take 10 minutes: the window's run ends as soon as its work.
TEST_F(WatchPageTest, ARunNowWithANotificationServerDoesNotWait) {
    if (std::system("command -v dbus-daemon > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "dbus-daemon is not installed";
    const NotificationServer server;
    ASSERT_TRUE(server.Up());
    Find<QLineEdit>("关注关键词")->setText(U("连衣裙"));
    Click("添加关注");
    // The demo marketplace asks for a login: a finding a scheduled run
    // would notify of.
    page.SetProgram(QString::fromUtf8(DP_APP_BINARY));
    page.SetHostArguments({U("--demo-answer"), U("login")});
    page.SetCookieFile({});
    QSignalSpy told(&page, &app::WatchPage::told);
    QTest::mouseClick(Find<QPushButton>("现在运行"), Qt::LeftButton);
    EXPECT_FALSE(Find<QPushButton>("现在运行")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.count() >= 2; }, 90'000));
    const QString ended = told.at(1).at(0).toString();
    EXPECT_TRUE(ended.startsWith(U("每周关注运行"))) << ended.toStdString();
    EXPECT_TRUE(Find<QPushButton>("现在运行")->isEnabled());
    EXPECT_EQ(server.Notified(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.Idle(); }, 10000));
}
#endif

TEST_F(WatchPageTest, EveryControlHasAName) {
    for (QWidget* w : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->focusPolicy() & Qt::TabFocus && !qobject_cast<QLabel*>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
        }
    }
}

// The window may close while the store's thread is busy: a refresh still
// queued compares the schedule's folder with the page's own, and must not
// read it from the page that went (ASan names it if it does).
TEST_F(WatchPageTest, ARefreshStillQueuedWhenThePageGoesReadsNothingOfIt) {
    Click("设置每周运行");
    ASSERT_TRUE(Find<QLabel>("每周运行状态")->text().startsWith(U("每周运行：已设置。")));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    worker.Run(&worker, [released](std::unique_ptr<CollectionStore>&) {
        released.wait();
        return std::function<void()>();
    });
    auto closing = std::make_unique<app::WatchPage>(worker, dir / "data");
    closing->Refresh();
    closing.reset();
    release.set_value();
    EXPECT_TRUE(QTest::qWaitFor([&] { return worker.Idle(); }, 10000));
}

}  // namespace
}  // namespace dp::tests
