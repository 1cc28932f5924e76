// The weekly watch run against the simulated marketplace: two weeks apart,
// with competitors that came, went and relisted, the second week's report
// counts them as the marketplace served them and names the own items to
// move; one run at a time per data folder.
#include <gtest/gtest.h>

#include <set>

#include "BatchTestSupport.h"
#include "batch/BatchRun.h"
#include "batch/WatchOptions.h"
#include "batch/WatchRun.h"
#include "cli/BatchWords.h"
#include "sim/SimMarketplace.h"
#include "store/CollectionStore.h"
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
                    {Gbk("连衣裙"), 1, 1, 1, {{"600000000001", "", ""}, {"600000000013", "", ""}}})
                .ok);
        ASSERT_TRUE(opened.store->SaveWatchedKeyword({Gbk("围巾"), 1, 1, 1, {}}).ok);
    }
    void TearDown() override { sim.Stop(); }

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
        for (const sim::SimItem& item : sim.SearchItems(Gbk(keyword), 1, 1, 0))
            ids.insert(item.id);
        return ids;
    }

    const SystemTime start = ClockNow();
    SystemTime now = start;
    ScopedClockOverride clock{[this] { return now; }};
    sim::SimMarketplace sim;
    ScratchFolder folder;
    batch::WatchOptions options;
};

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
    EXPECT_TRUE(
        std::filesystem::exists(PathFromUtf8(options.outDir) / PathFromUtf8("连衣裙-plan.ics")));
    const std::string html = ReadFileBytes(PathFromUtf8(options.outDir) / "report.html");
    EXPECT_NE(html.find("src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);

    auto opened = CollectionStore::Open(StoreFileIn(folder.Path() / "data"));
    const auto last = opened.store->LastWatchRun();
    ASSERT_TRUE(last);
    EXPECT_EQ(GbkToUtf8(last->findings).rfind("本周提醒：", 0), 0u);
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
    EXPECT_EQ(second.holder, std::to_string(ProcessId()));
}

}  // namespace
}  // namespace dp::tests
