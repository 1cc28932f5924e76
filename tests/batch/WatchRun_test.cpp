// The weekly watch run against the simulated marketplace: two weeks apart,
// with competitors that came, went and relisted, the second week's report
// counts them as the marketplace served them and names the own items to
// move; one run at a time per data folder.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "BatchTestSupport.h"
#include "batch/BatchRun.h"
#include "batch/WatchOptions.h"
#include "batch/WatchRun.h"
#include "batch/WatchSchedule.h"
#include "cli/BatchWords.h"
#include "plan/DelistPlan.h"
#include "press/WorkOutcome.h"
#include "run/AnalysisSettings.h"
#include "sim/SimMarketplace.h"
#include "sim/SimServer.h"
#include "store/CollectionStore.h"
#include "store/RememberedCookie.h"
#include "store/UserFolders.h"
#include "support/ProcessId.h"
#include "support/TestClock.h"
#include "text/Clock.h"
#include "text/Cp936.h"
#include "text/PathText.h"
#include "watch/RunLock.h"

namespace dp::tests {
namespace {

class WatchRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
#ifndef _WIN32
        // The kept cookie and the settings file of a config folder of the
        // test's own: a scheduled run reads them there. (Windows names its
        // folder by the system, not by a variable: there the tests that need
        // them are left out.)
        const char* old = std::getenv("XDG_CONFIG_HOME");
        savedConfig = old ? old : "";
        ::setenv("XDG_CONFIG_HOME", Utf8FromPath(folder.Path() / "config").c_str(), 1);
        std::string error;
        ASSERT_TRUE(SaveRememberedCookie(CookieFileIn(DefaultConfigDir()), kCookie, &error))
            << error;
#endif
        cli::SetBatchLanguage(cli::Language::Chinese);
        ASSERT_TRUE(sim.Start());
        options.command = batch::WatchOptions::Command::Run;
        options.hosts.endpoints.searchHost = sim.BaseUrl();
        options.hosts.endpoints.serviceAHost = sim.BaseUrl();
        options.hosts.endpoints.serviceBHost = sim.BaseUrl();
        options.dataDir = Utf8FromPath(folder.Path() / "data");
        options.notify = false;
        auto opened = CollectionStore::Open(StoreFileIn(folder.Path() / "data"));
        ASSERT_TRUE(opened.store);
        // One keyword with two own items (one that relists with the week),
        // one without.
        ASSERT_TRUE(
            opened.store
                ->SaveWatchedKeyword(
                    {"连衣裙", 1, 1, 1, {{"600000000001", "", ""}, {"600000000013", "", ""}}})
                .ok);
        ASSERT_TRUE(opened.store->SaveWatchedKeyword({"围巾", 1, 1, 1, {}}).ok);
    }
    void TearDown() override {
        sim.Stop();
        // The language back to the suite's default: on Windows every test of
        // the suite runs in one process.
        cli::SetBatchLanguage(cli::Language::English);
#ifndef _WIN32
        ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
#endif
    }

    static constexpr const char* kCookie = "cna=x1; _tb_token_=seller1";

    std::string RunWeekExpecting(int week, int code) {
        sim.SetListingWeek(week);
        now = start + std::chrono::hours(24 * 7 * week);
        options.outDir = Utf8FromPath(folder.Path() / ("week" + std::to_string(week)));
        EXPECT_EQ(batch::WatchRunMain(options), code);
        return ReadFileBytes(PathFromUtf8(options.outDir) / "report.txt");
    }
    std::unique_ptr<CollectionStore> Store() {
        return std::move(CollectionStore::Open(StoreFileIn(folder.Path() / "data")).store);
    }

    std::string RunWeek(int week) {
        sim.SetListingWeek(week);
        now = start + std::chrono::hours(24 * 7 * week);
        options.outDir = Utf8FromPath(folder.Path() / ("week" + std::to_string(week)));
        EXPECT_EQ(batch::WatchRunMain(options), batch::kExitDone);
        return ReadFileBytes(PathFromUtf8(options.outDir) / "report.txt");
    }

    // The ids the marketplace's first search page lists for the keyword.
    std::set<std::string> Served(const std::string& keyword) {
        std::set<std::string> ids;
        for (const sim::SimItem& item : sim.SearchItems(keyword, 1, 1, 0))
            ids.insert(item.id);
        return ids;
    }

    const SystemTime start = ClockNow();
    SystemTime now = start;
    ScopedClockOverride clock{[this] { return now; }};
    sim::SimMarketplace sim;
    ScratchFolder folder;
    batch::WatchOptions options;
    std::string savedConfig;
};

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(WatchRunTest, TheSecondWeekCountsWhatCameWentAndMovedAndNamesTheMoves) {
    const std::string week0 = RunWeek(0);
    EXPECT_NE(week0.find("连衣裙：第一次关注"), std::string::npos) << week0;
    const std::set<std::string> before = Served("连衣裙");
    sim.SetListingWeek(1);
    now = start + std::chrono::hours(24 * 7);
    const std::set<std::string> after = Served("连衣裙");
    int added = 0, gone = 0, moved = 0;
    for (const std::string& id : after) {
        added += before.count(id) ? 0 : 1;
        // The marketplace relisted these five hours later.
        moved += before.count(id) && (id.back() == '3' || id.back() == '7') ? 1 : 0;
    }
    for (const std::string& id : before)
        gone += after.count(id) ? 0 : 1;
    ASSERT_GT(added, 0);
    ASSERT_GT(moved, 0);

    const std::string week1 = RunWeek(1);
    EXPECT_NE(
        week1.find("连衣裙：新竞品 " + std::to_string(added) + " 件，消失竞品 " +
                   std::to_string(gone) + " 件，下架时间变了 " + std::to_string(moved) + " 件\n"),
        std::string::npos)
        << week1;
    EXPECT_NE(week1.find("围巾：新竞品 "), std::string::npos) << week1;
    EXPECT_NE(week1.find("  移动：600000000001 "), std::string::npos) << week1;
    EXPECT_NE(week1.find("，重新上架 "), std::string::npos) << week1;
    // The own item the marketplace moved with the week.
    EXPECT_NE(week1.find("  下架时间变了：600000000013 "), std::string::npos) << week1;
    EXPECT_NE(week1.find("本周提醒："), std::string::npos) << week1;
    EXPECT_TRUE(std::filesystem::exists(PathFromUtf8(options.outDir) / "plan.ics"));
    const std::string html = ReadFileBytes(PathFromUtf8(options.outDir) / "report.html");
    EXPECT_NE(html.find("src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);
    // The heat map has its days, its hours and a legend.
    for (const char* label :
         {"<th>星期一<br>", "<th>星期日<br>", ">0时</div>", ">23时</div>", "图例："})
        EXPECT_NE(html.find(label), std::string::npos) << label;

    auto opened = CollectionStore::Open(StoreFileIn(folder.Path() / "data"));
    const auto last = opened.store->LastWatchRun();
    ASSERT_TRUE(last);
    // After any note (on Windows, where the test keeps no cookie, the missing login's).
    EXPECT_NE(last->findings.find("本周提醒："), std::string::npos);
}

// Two keywords share the seller's own items: one plan places each item
// once, with one calendar, and the counts are of distinct items. The same
// data gives batch --merge --my-items the same plan.
TEST_F(WatchRunTest, SharedOwnItemsGetOnePlanAndOneCalendar) {
    auto store = Store();
    ASSERT_TRUE(store
                    ->SaveWatchedKeyword(
                        {"围巾", 1, 1, 1, {{"600000000013", "", ""}, {"600000000001", "", ""}}})
                    .ok);
    store.reset();
    const std::string report = RunWeek(0);
    const std::filesystem::path out = PathFromUtf8(options.outDir);
    EXPECT_NE(report.find("我的宝贝（2 件"), std::string::npos) << report;
    for (const char* id : {"600000000001", "600000000013"}) {
        EXPECT_LE(Count(report, std::string("移动：") + id), 1u) << report;
        EXPECT_EQ(Count(ReadFileBytes(out / "plan.csv"), id), 1u) << id;
    }
    int calendars = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        calendars += entry.path().extension() == ".ics" ? 1 : 0;
    EXPECT_LE(calendars, 1);
    if (report.find("移动：") != std::string::npos) {
        EXPECT_EQ(calendars, 1);
        const std::string calendar = ReadFileBytes(out / "plan.ics");
        EXPECT_EQ(Count(calendar, "BEGIN:VEVENT"), Count(report, "  移动："));
    }

    // The same keywords and own items through batch --merge --my-items.
    batch::BatchPlan plan;
    plan.keywords = {"连衣裙", "围巾"};
    plan.pages = 1;
    plan.merge = true;
    plan.endpoints = options.hosts.endpoints;
    plan.outDir = folder.Path() / "batch";
    plan.useStore = false;
    plan.ownItems = {{"600000000001", "", ""}, {"600000000013", "", ""}};
    plan.cookie = kCookie;
    Capture log;
    batch::BatchProgress progress(log.File(), false);
    batch::BatchRunner runner(std::move(plan), progress);
    ASSERT_EQ(runner.Run(), batch::kExitDone) << log.Text();
    EXPECT_EQ(ReadFileBytes(out / "plan.csv"),
              ReadFileBytes(folder.Path() / "batch" / "merged-plan.csv"));
}

// Two runs in a row on the same market advise the same moves: the second
// plan keeps the first one's targets.
TEST_F(WatchRunTest, TwoRunsInARowGiveTheSameMoves) {
    auto moves = [](const std::string& report) {
        std::vector<std::string> lines;
        for (size_t at = report.find("  移动："); at != std::string::npos;
             at = report.find("  移动：", at + 1)) {
            // The item and its target, without the relist date that the
            // later moment may move on by a week.
            const std::string line = report.substr(at, report.find('\n', at) - at);
            lines.push_back(line.substr(0, line.find("，重新上架")));
        }
        return lines;
    };
    const std::string first = RunWeek(1);
    ASSERT_FALSE(moves(first).empty()) << first;
    now += std::chrono::minutes(33);
    options.outDir = Utf8FromPath(folder.Path() / "again");
    ASSERT_EQ(batch::WatchRunMain(options), batch::kExitDone);
    const std::string second = ReadFileBytes(folder.Path() / "again" / "report.txt");
    EXPECT_EQ(moves(second), moves(first)) << first << "\n----\n" << second;
}

#ifndef _WIN32
// A scheduled run (no option at all) sends the login cookie the window
// keeps; the marketplace, which shows its search pages only to a logged-in
// visitor, serves them, and the cookie goes nowhere but the search pages.
TEST_F(WatchRunTest, AScheduledRunSendsTheKeptCookieToTheSearchPagesOnly) {
    sim.SetAnswer(sim::Endpoint::Search, sim::Answer::LoginRedirect);
    sim.SetAcceptedCookie("_tb_token_=seller1");
    const std::string report = RunWeek(0);
    EXPECT_EQ(report.find("没有登录 Cookie"), std::string::npos) << report;
    int searches = 0;
    for (const sim::RequestRecord& r : sim.RequestLog()) {
        bool cookie = false;
        for (const auto& [name, value] : r.headers)
            cookie = cookie || ((name == "Cookie" || name == "cookie") &&
                                value.find("_tb_token_=seller1") != std::string::npos);
        if (r.path == "/search") {
            ++searches;
            EXPECT_TRUE(cookie) << r.raw;
        } else {
            EXPECT_FALSE(cookie) << r.path;
        }
    }
    EXPECT_EQ(searches, 2);

    // Without a kept cookie the report's first line says so, with what to do.
    std::filesystem::remove(CookieFileIn(DefaultConfigDir()));
    const std::string bare = RunWeekExpecting(1, batch::kExitBlocked);
    const std::string second = bare.substr(bare.find('\n') + 1);
    EXPECT_EQ(second.rfind("没有登录 Cookie", 0), 0u) << bare;
    EXPECT_NE(second.find("勾选“记住”"), std::string::npos) << bare;
}
#endif

// Week 1's own item lookups all fail: the items are planned from week 0's
// times, the first line says so, and no move is asked for that reason.
TEST_F(WatchRunTest, FailedLookupsKeepLastWeeksTimes) {
    RunWeek(0);
    std::map<std::string, std::string> known;
    for (const WatchedKeyword& k : Store()->WatchList())
        for (const SavedOwnItem& item : k.ownItems)
            known[item.itemId] = item.delistTime;
    ASSERT_EQ(known.size(), 2u);
    for (const auto& [id, time] : known) {
        ASSERT_TRUE(IsFoundDelistTime(time)) << id;
        for (sim::Endpoint e :
             {sim::Endpoint::ServiceA, sim::Endpoint::ServiceB, sim::Endpoint::ItemPage})
            sim.SetItemFault(id, e, sim::Fault::Refuse);
    }
    const std::string week1 = RunWeek(1);
    EXPECT_NE(week1.find("我的宝贝：2 件查不到下架时间，按上次已知时间安排"), std::string::npos)
        << week1;
    EXPECT_EQ(week1.find("错误时间"), std::string::npos) << week1;
    EXPECT_EQ(week1.find("  下架时间变了：6000"), std::string::npos) << week1;
    // A move starts from the known time.
    for (const auto& [id, time] : known) {
        const size_t move = week1.find("移动：" + id + " ");
        if (move == std::string::npos)
            continue;
        const std::string line = week1.substr(move, week1.find("→", move) - move);
        EXPECT_NE(line.find(WeekTimeText(time)), std::string::npos) << line;
    }
    // The known times stay for next week.
    for (const WatchedKeyword& k : Store()->WatchList())
        for (const SavedOwnItem& item : k.ownItems)
            EXPECT_EQ(item.delistTime, known[item.itemId]);
}

// Each kind of block gets the advice batch gives it: a login the login, a
// refusal (403, 503) a wait and no login.
TEST_F(WatchRunTest, EachBlockKindGetsItsOwnAdvice) {
    const struct {
        sim::Answer answer;
        PageOutcome kind;
        bool login;
    } cases[] = {
        {sim::Answer::LoginRedirect, PageOutcome::Login, true},
        {sim::Answer::Verification, PageOutcome::Verification, false},
        {sim::Answer::Forbidden, PageOutcome::Refused, false},
        {sim::Answer::Unavailable, PageOutcome::Refused, false},
    };
    int week = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        sim.SetAnswer(sim::Endpoint::Search, c.answer);
        const std::string report = RunWeekExpecting(week++, batch::kExitBlocked);
        const std::string advice = batch::WatchBlockedAdvice(c.kind);
        EXPECT_NE(report.find("连衣裙：" + advice), std::string::npos) << report;
        EXPECT_NE(advice.find(OutcomeTitle(c.kind)), std::string::npos) << advice;
        EXPECT_EQ(advice.find("登录 Cookie") != std::string::npos, c.login) << advice;
        // The keyword after the block was not asked, and both are counted.
        EXPECT_NE(report.find("2个关键词没有采集成功"), std::string::npos) << report;
    }
}

// Stopped by SIGINT as Ctrl-C stops it; Windows stops a run by its console
// event, which the program tests check.
#ifndef _WIN32
// A run stopped while its lookups run: the keyword is reported unfinished,
// not compared and not the basis of next week's comparison; the first line
// says the run was stopped and how many keywords it finished.
TEST_F(WatchRunTest, AStoppedRunIsNoBaseline) {
    RunWeek(0);
    const std::optional<int64_t> baseline = Store()->LastWatchCollection("连衣裙");
    ASSERT_TRUE(baseline);
    // The lookup services stop the run at their first request, as Ctrl-C would.
    std::atomic<bool> raised{false};
    sim::SimServer stopper(sim::SimServer::Respond([&](const sim::RequestRecord&) {
        if (!raised.exchange(true))
            std::raise(SIGINT);
        return sim::SimResponse{404, {}, "", false};
    }));
    ASSERT_TRUE(stopper.Start());
    options.hosts.endpoints.serviceAHost = stopper.BaseUrl();
    options.hosts.endpoints.serviceBHost = stopper.BaseUrl();
    ASSERT_TRUE(Store()->SaveWatchedKeyword({"连衣裙", 1, 1, 1, {}}).ok);
    const std::string report = RunWeekExpecting(1, batch::kExitInterrupted);
    EXPECT_TRUE(raised);
    const std::string second = report.substr(report.find('\n') + 1);
    EXPECT_EQ(second.rfind("运行被停止：2 个关键词中完成了 0 个", 0), 0u) << report;
    EXPECT_NE(report.find("连衣裙：未完成（已停止）。"), std::string::npos) << report;
    EXPECT_NE(report.find("围巾：未完成（已停止）：运行在它之前被停止"), std::string::npos)
        << report;
    EXPECT_EQ(report.find("消失竞品"), std::string::npos) << report;
    EXPECT_EQ(Store()->LastWatchCollection("连衣裙"), baseline);
}
#endif

#ifndef _WIN32
// The hours a run recommended are quoted next week as that run said them,
// whatever the settings say now.
TEST_F(WatchRunTest, LastWeeksHoursAreQuotedAsTheyWereSaid) {
    const std::string week0 = RunWeek(0);
    const size_t said = week0.find("连衣裙：");
    const size_t hours = week0.find("推荐时段：", said) + std::string("推荐时段：").size();
    const std::string before = week0.substr(hours, week0.find("（", hours) - hours);
    ASSERT_EQ(Count(before, "时"), 3u) << week0;
    // The seller asks for one recommended hour from now on.
    std::filesystem::create_directories(DefaultConfigDir());
    {
        std::ofstream settings(SettingsFileIn(DefaultConfigDir()), std::ios::binary);
        settings << "[analysis]\npicks=1\n";
    }
    const std::string week1 = RunWeek(1);
    const size_t at = week1.find("推荐时段：", week1.find("连衣裙：新竞品"));
    const std::string line = week1.substr(at, week1.find('\n', at) - at);
    EXPECT_NE(line.find("（上次：" + before), std::string::npos) << line;
}
#endif

#ifndef _WIN32
// `watch schedule --cookie-file` keeps the file's path (never the cookie) for
// the scheduled runs, which then log in with it.
TEST_F(WatchRunTest, TheCookieFileGivenToTheScheduleServesEveryRun) {
    const std::filesystem::path file = folder.Path() / "cookie.txt";
    {
        std::ofstream cookie(file, std::ios::binary);
        cookie << "_tb_token_=seller2\n";
    }
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    batch::WatchOptions schedule = options;
    schedule.command = batch::WatchOptions::Command::Schedule;
    schedule.cookieFile = Utf8FromPath(file);
    ASSERT_EQ(batch::WatchScheduleMain(schedule, [](const std::vector<std::string>&) { return 0; }),
              batch::kExitDone);
    EXPECT_EQ(Store()->WatchSetting("cookie-file"), Utf8FromPath(file));
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(folder.Path() / "config")) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(ReadFileBytes(entry.path()).find("seller2"), std::string::npos)
                << entry.path();
        }
    }
    sim.SetAnswer(sim::Endpoint::Search, sim::Answer::LoginRedirect);
    sim.SetAcceptedCookie("_tb_token_=seller2");
    const std::string report = RunWeek(0);
    EXPECT_NE(report.find("连衣裙：第一次关注"), std::string::npos) << report;
}
#endif

// Two runs in one minute each get a folder of their own, and a link planted
// where a run's folder would go is never followed.
TEST_F(WatchRunTest, EachRunHasAFolderOfItsOwn) {
    options.outDir.clear();
    const std::filesystem::path runs = folder.Path() / "data" / "watch";
    std::filesystem::create_directories(runs);
    const std::filesystem::path elsewhere = folder.Path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    const DateTime at = MarketTimeFromUnixSeconds(UnixNow());
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d-%02d%02d", at.year, at.month, at.day, at.hour,
                  at.minute);
    std::error_code ec;
    std::filesystem::create_directory_symlink(elsewhere, runs / name, ec);
    ASSERT_EQ(batch::WatchRunMain(options), batch::kExitDone);
    ASSERT_EQ(batch::WatchRunMain(options), batch::kExitDone);
    int reports = 0;
    for (const auto& entry : std::filesystem::directory_iterator(runs))
        reports += std::filesystem::exists(entry.path() / "report.txt") ? 1 : 0;
    EXPECT_EQ(reports, 2);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

// Items without a single delisting time: the report says the times were not
// found, never that there is nothing to do, and the week is no basis.
TEST_F(WatchRunTest, NoTimesFoundIsSaidAsSuch) {
    for (sim::Endpoint e :
         {sim::Endpoint::ServiceA, sim::Endpoint::ServiceB, sim::Endpoint::ItemPage})
        sim.SetFault(e, sim::Fault::Refuse);
    const std::string report = RunWeekExpecting(0, batch::kExitNothingCollected);
    EXPECT_NE(report.find("连衣裙：找不到下架时间（查询服务"), std::string::npos) << report;
    EXPECT_EQ(report.find("没有需要处理的事"), std::string::npos) << report;
    EXPECT_NE(report.find("2个关键词没有采集成功"), std::string::npos) << report;
    EXPECT_FALSE(Store()->LastWatchCollection("连衣裙"));
}

TEST_F(WatchRunTest, ASecondRunIsRefusedWhileOneHoldsTheFolderAndAStaleLockIsTakenOver) {
    const std::filesystem::path data = folder.Path() / "data";
    {
        RunLock::Taken held = RunLock::Take(RunLockFileIn(data));
        ASSERT_TRUE(held.lock);
        options.outDir = Utf8FromPath(folder.Path() / "refused");
        EXPECT_EQ(batch::WatchRunMain(options), batch::kExitBusy);
        EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(options.outDir)));
    }
    // The file a dead process left behind names it, but no one holds it.
    ASSERT_TRUE(ReadFileBytes(RunLockFileIn(data)).size() > 0);
    {
        std::ofstream stale(RunLockFileIn(data), std::ios::trunc);
        stale << "999999\n";
    }
    RunWeek(0);
    const RunLock::Taken after = RunLock::Take(RunLockFileIn(data));
    EXPECT_TRUE(after.lock) << "the run let its lock go";
}

TEST(RunLock, TheHolderIsNamedToTheRefusedOne) {
    ScratchFolder folder;
    const RunLock::Taken first = RunLock::Take(RunLockFileIn(folder.Path()));
    ASSERT_TRUE(first.lock);
    const RunLock::Taken second = RunLock::Take(RunLockFileIn(folder.Path()));
    EXPECT_FALSE(second.lock);
    EXPECT_TRUE(second.busy);
#ifdef _WIN32
    // Held without sharing, so that no link or second writer reaches it: the
    // refused run cannot read the holder's id, and says so without one.
    EXPECT_EQ(second.holder, "");
#else
    EXPECT_EQ(second.holder, std::to_string(ProcessId()));
#endif
}

}  // namespace
}  // namespace dp::tests
