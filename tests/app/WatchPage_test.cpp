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

#include "Screenshots.h"
#include "app/StoreWorker.h"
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
        worker.Run([file = StoreFileIn(dir / "data")](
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
            return std::vector<OwnItem>{{"600000000001", Gbk("夏季连衣裙"), ""},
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
    EXPECT_TRUE(Find<QLabel>("每周运行状态")->text().startsWith(U("每周运行：星期一 09:30")))
        << Find<QLabel>("每周运行状态")->text().toStdString();

    // A run recorded meanwhile, as the scheduler's would be.
    worker.Run([](std::unique_ptr<CollectionStore>& store) -> std::function<void()> {
        WatchRunRecord run{0, 1'797'210'000,        1'797'210'060,
                           0, "/tmp/w/report.html", Gbk("本周提醒：2件宝贝该换时段")};
        store->SaveWatchRun(run, {});
        return [] {};
    });
    QSignalSpy found(&page, &app::WatchPage::findings);
    page.Refresh();
    ASSERT_TRUE(found.wait(10000));
    EXPECT_EQ(found.front().at(0).toString(), U("本周提醒：2件宝贝该换时段"));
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

TEST_F(WatchPageTest, EveryControlHasAName) {
    for (QWidget* w : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->focusPolicy() & Qt::TabFocus && !qobject_cast<QLabel*>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
        }
    }
}

}  // namespace
}  // namespace dp::tests
