// The window on the simulated marketplace: from the collect button to the
// filled table and the analysis grid, and a close in the middle of it.
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <map>

#include "Screenshots.h"
#include "SimWindowFixture.h"
#include "analysis/HeatScale.h"
#include "analysis/SlotGrid.h"
#include "app/QtText.h"
#include "support/TestClock.h"
#include "text/Clock.h"
#include "text/Cp936.h"

#include "collect/CollectJob.h"

namespace dp::tests {
namespace {

using namespace std::chrono_literals;

class CollectTest : public SimWindowFixture {
  protected:
    void Press(const char* keyword) {
        Find<QLineEdit>("编辑框1")->setText(U(keyword));
        QTest::mouseClick(Find<QPushButton>("按钮采集"), Qt::LeftButton);
    }
    QString Cell(int row, int column) const {
        auto* view = Find<QTableView>("超级列表框1");
        return view->model()->data(view->model()->index(row, column)).toString();
    }
    int Rows() const { return Find<QTableView>("超级列表框1")->model()->rowCount(); }

    // The view shows every written row of a press as the marketplace lists it.
    void ExpectRowsShown(const char* keyword, int firstRow, int source, int sort, int pages) {
        for (int page = 1; page <= pages; ++page) {
            const auto items = sim.SearchItems(keyword, source, sort, (page - 1) * 44);
            ASSERT_FALSE(items.empty());
            const int offset = PageOffset(source, sort, page);
            for (size_t i = 0;
                 i < items.size() && static_cast<int>(i) < PageRunLength(source, sort, page); ++i) {
                const int row = firstRow + offset + static_cast<int>(i);
                SCOPED_TRACE(testing::Message() << "page " << page << " row " << row);
                const sim::SimItem& item = items[i];
                EXPECT_EQ(Cell(row, 0), QString::number(row + 1));
                EXPECT_EQ(Cell(row, 1), QString::number(page));
                EXPECT_EQ(Cell(row, 2), app::FromUtf8(item.title));
                EXPECT_EQ(Cell(row, 3), app::FromUtf8(item.price));
                EXPECT_EQ(Cell(row, 4), app::FromUtf8(item.count));
                EXPECT_EQ(Cell(row, 5), app::FromUtf8(item.seller));
                EXPECT_EQ(Cell(row, 7), app::FromUtf8(item.address));
                EXPECT_EQ(Cell(row, 8), app::FromUtf8(item.id));
            }
        }
    }
};

// A blocked or changed page gives its rows back: no blank row stays in the
// view after any kind of block, and the next press numbers its rows from 1.
TEST_F(CollectTest, ABlockedPressLeavesNoBlankRow) {
    const struct {
        const char* name;
        sim::Answer answer;
    } cases[] = {
        {"login", sim::Answer::LoginRedirect}, {"verification", sim::Answer::Verification},
        {"403", sim::Answer::Forbidden},       {"429", sim::Answer::TooManyRequests},
        {"503", sim::Answer::Unavailable},     {"changed", sim::Answer::ChangedMarkup},
    };
    TestClock clock(TestClock::Mode::Automatic);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.SetAnswer(sim::Endpoint::Search, c.answer);
        Press("dress");
        ASSERT_TRUE(WaitForFlag("已结束"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Rows() == 0; }, 5000)) << Rows();
    }
    sim.SetAnswer(sim::Endpoint::Search, sim::Answer::Normal);
    Press("dress");
    ASSERT_TRUE(WaitForFlag("已结束"));
    EXPECT_EQ(Rows(), 136);
    ExpectRowsShown("dress", 0, 1, 1, 3);
}

// A blocked press beside one that is not: the other press's rows stay whole
// and in place.
TEST_F(CollectTest, ABlockedPressLeavesTheOtherPressRowsInPlace) {
    sim.SetKeywordAnswer("shoes", sim::Answer::LoginRedirect);
    Press("dress");
    Press("shoes");
    ASSERT_TRUE(WaitForFlag("已结束"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows() == 136; }, 5000)) << Rows();
    ExpectRowsShown("dress", 0, 1, 1, 3);
}

TEST_F(CollectTest, APressFillsTheTableAndASecondOneAppends) {
    Press("dress");
    EXPECT_EQ(Rows(), 136);  // reserved at once, on the press
    ASSERT_TRUE(WaitForFlag("已结束"));
    ExpectRowsShown("dress", 0, 1, 1, 3);
    // Every item got its delisting time.
    for (int row = 0; row < 136; ++row) {
        if (!Cell(row, 8).isEmpty()) {
            EXPECT_FALSE(Cell(row, 6).isEmpty()) << row;
        }
    }
    ASSERT_TRUE(dialogs->messages.size() >= 1);
    EXPECT_EQ(dialogs->messages.back().text, U("数据采集完毕!"));
    EXPECT_TRUE(window->grab().save(ScreenshotPath("page1.png")));

    // Tmall by sales, one page: 44 rows after the first 136, numbers counting on.
    QTest::mouseClick(Find<QRadioButton>("单选框天猫"), Qt::LeftButton);
    QTest::mouseClick(Find<QRadioButton>("单选框销量"), Qt::LeftButton);
    Find<QComboBox>("组合框2")->setCurrentIndex(2);
    Press("连衣裙");
    EXPECT_EQ(window->FlagCaption(), U("未结束"));
    EXPECT_EQ(Rows(), 136 + 44);
    ASSERT_TRUE(WaitForFlag("已结束"));
    ExpectRowsShown("连衣裙", 136, 2, 2, 1);
}

TEST_F(CollectTest, EverySourceSortAndPageCountFillsItsBlock) {
    const struct {
        const char* source;
        const char* sort;
        int pagesIndex;  // of 组合框2: 0 "前3页", 2 "前1页"
        int sourceCode, sortCode, pages;
    } presses[] = {
        {"单选框全网", "单选框人气", 2, 1, 1, 1}, {"单选框全网", "单选框人气", 0, 1, 1, 3},
        {"单选框全网", "单选框销量", 2, 1, 2, 1}, {"单选框全网", "单选框销量", 0, 1, 2, 3},
        {"单选框天猫", "单选框人气", 2, 2, 1, 1}, {"单选框天猫", "单选框人气", 0, 2, 1, 3},
        {"单选框天猫", "单选框销量", 2, 2, 2, 1}, {"单选框天猫", "单选框销量", 0, 2, 2, 3},
    };
    int firstRow = 0;
    for (const auto& p : presses) {
        SCOPED_TRACE(testing::Message() << p.source << " " << p.sort << " " << p.pages);
        QTest::mouseClick(Find<QRadioButton>(p.source), Qt::LeftButton);
        QTest::mouseClick(Find<QRadioButton>(p.sort), Qt::LeftButton);
        Find<QComboBox>("组合框2")->setCurrentIndex(p.pagesIndex);
        Press("shoes");
        // Each press appends its block after the earlier ones.
        ASSERT_EQ(Rows(), firstRow + ReservedRows(p.sourceCode, p.sortCode, p.pages));
        ASSERT_TRUE(WaitForFlag("已结束"));
        ExpectRowsShown("shoes", firstRow, p.sourceCode, p.sortCode, p.pages);
        firstRow = Rows();
    }
}

TEST_F(CollectTest, ABlockedMarketplaceLeavesRowsEmptyAndStillFinishes) {
    TestClock clock(TestClock::Mode::Automatic);  // the retry pauses pass at once
    sim.SetBlocked(true);
    Press("dress");
    ASSERT_TRUE(WaitForFlag("已结束", 60000));
    EXPECT_EQ(Rows(), 136);
    for (int row = 0; row < Rows(); ++row)
        EXPECT_TRUE(Cell(row, 0).isEmpty()) << row;
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_NE(dialogs->messages.back().text, U("数据采集完毕!"));
}

TEST_F(CollectTest, TheKeywordReachesTheServerAsPercentEncodedGbk) {
    Find<QComboBox>("组合框2")->setCurrentIndex(2);
    const char* keyword = "a%b&c d连衣裙";
    Press(keyword);
    ASSERT_TRUE(WaitForFlag("已结束"));
    std::string encoded;
    for (unsigned char byte : Utf8ToGbkText(keyword)) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", byte);
        encoded += hex;
    }
    bool found = false;
    for (const sim::RequestRecord& r : sim.RequestLog()) {
        if (r.path == "/search")
            found = found || r.query.find("q=" + encoded) != std::string::npos;
    }
    EXPECT_TRUE(found) << encoded;
}

TEST_F(CollectTest, ClearEmptiesTheTableWhileJobsRun) {
    sim.SetLatencyMs(sim::Endpoint::Search, 300);
    Press("dress");
    EXPECT_EQ(Rows(), 136);
    QTest::mouseClick(Find<QPushButton>("按钮清空"), Qt::LeftButton);
    EXPECT_EQ(Rows(), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->Runner().PageJobsRunning() == 0 && !window->Runner().Running(); },
        30000));
    EXPECT_EQ(Rows(), 0);
}

// How soon the program ends after the close is measured in
// tests/reliability (CloseInEachPhase).
TEST_F(CollectTest, ClosingDuringCollectionEndsTheJobs) {
    sim.SetLatencyMs(sim::Endpoint::Search, 5000);
    Press("dress");
    PressRunner& runner = window->Runner();
    // The close comes while the pages' requests wait for their answers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.RequestLog().empty(); }, 10000));
    ASSERT_GT(runner.PageJobsRunning(), 0);
    window->close();
    // The close has joined the jobs by the time it returns.
    EXPECT_TRUE(runner.Closing());
    EXPECT_EQ(runner.PageJobsRunning(), 0);
}

// The sums of the analysis page, computed from the marketplace's own items:
// marketplace time is UTC+8; column 1 is today, a time exactly seven days
// ahead lands in column 1 as well.
std::map<std::pair<int, int>, long long> ExpectedSums(const sim::SimMarketplace& sim,
                                                      const char* keyword,
                                                      std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const long long zone = 8 * 3600;
    const long long today = (duration_cast<seconds>(now.time_since_epoch()).count() + zone) / 86400;
    std::map<std::pair<int, int>, long long> sums;
    for (int page = 1; page <= 3; ++page) {
        for (const sim::SimItem& item : sim.SearchItems(keyword, 1, 1, (page - 1) * 44)) {
            const long long local = item.delistUnixSeconds + zone;
            const long long days = local / 86400 - today;
            if (days < 0 || days > 7)
                continue;
            const int column = days == 7 ? 1 : static_cast<int>(days) + 1;
            const int row = static_cast<int>(local % 86400 / 3600) + 1;
            sums[{row, column}] += std::atoll(item.count.c_str());
        }
    }
    return sums;
}

TEST_F(CollectTest, TheAnalysisPageSumsTheItemsByDayAndHour) {
    const auto now = std::chrono::system_clock::now();
    ScopedClockOverride clock([now] { return now; });
    Press("dress");
    ASSERT_TRUE(WaitForFlag("已结束"));
    auto* tabs = Find<QTabWidget>("高级选择夹1");
    auto* grid = Find<QTableWidget>("超级列表框2");
    const auto expected = ExpectedSums(sim, "dress", now);
    ASSERT_FALSE(expected.empty());
    for (int opening = 0; opening < 2; ++opening) {  // a second opening does not double
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(1);
        for (int r = 1; r < 25; ++r) {
            for (int c = 1; c < 8; ++c) {
                const auto it = expected.find({r, c});
                const QString want = it == expected.end() ? QString() : QString::number(it->second);
                EXPECT_EQ(grid->item(r, c)->text(), want) << r << "," << c;
            }
        }
    }
    // A heat map: the busiest slot at the scale's top, empty cells neutral.
    std::pair<int, int> busiest{0, 0};
    long long most = -1;
    for (const auto& [cell, sum] : expected) {
        if (sum > most) {
            most = sum;
            busiest = cell;
        }
    }
    const auto colourOf = [](Rgb c) { return QColor(c.r, c.g, c.b); };
    EXPECT_EQ(grid->item(busiest.first, busiest.second)->background().color(),
              colourOf(HeatColour(1)));
    for (int r = 1; r < 25; ++r) {
        for (int c = 1; c < 8; ++c) {
            if (grid->item(r, c)->text().isEmpty()) {
                EXPECT_EQ(grid->item(r, c)->background().color(), colourOf(EmptyCellColour()))
                    << r << "," << c;
            }
        }
    }
    for (int c = 1; c < 8; ++c)
        EXPECT_TRUE(grid->item(0, c)->text().contains(U("星期")));
    EXPECT_EQ(app::ToUtf8(grid->item(0, 0)->text()), SlotGridPreset()[0][0]);
    // The week starts today, whatever the weekday: each column's header
    // names the weekday of the date below it ("周二" over "星期二/12-15").
    for (int c = 1; c < 8; ++c) {
        const QString date = grid->item(0, c)->text();
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(),
                  U("周") + date.section(QLatin1Char('/'), 0, 0).right(1))
            << date.toStdString();
    }
    EXPECT_TRUE(window->grab().save(ScreenshotPath("grid.png")));
}

}  // namespace
}  // namespace dp::tests
