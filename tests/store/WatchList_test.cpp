// The weekly watch in the history store: the list survives a restart in the
// order given, a keyword added again is changed in place, a removed one goes
// with its own items, and each keyword's last watch collection is the basis
// of the next comparison.
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "store/CollectionStore.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

TEST(WatchListStore, KeywordsAndOwnItemsSurviveARestartInTheirOrder) {
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path());
    const WatchedKeyword dress{Gbk("连衣裙"), 1, 1, 3, {{"654321987012", Gbk("夏季连衣裙"), ""}}};
    const WatchedKeyword scarf{Gbk("围巾"), 2, 2, 1, {}};
    {
        auto opened = CollectionStore::Open(file);
        ASSERT_TRUE(opened.store) << GbkToUtf8(opened.message);
        ASSERT_TRUE(opened.store->SaveWatchedKeyword(dress).ok);
        ASSERT_TRUE(opened.store->SaveWatchedKeyword(scarf).ok);
    }
    auto opened = CollectionStore::Open(file);
    EXPECT_EQ(opened.store->WatchList(), (std::vector<WatchedKeyword>{dress, scarf}));

    // Added again: new choices and items, the same place.
    WatchedKeyword changed = dress;
    changed.pages = 1;
    changed.ownItems = {{"100000", "", ""}, {"100001", "", ""}};
    ASSERT_TRUE(opened.store->SaveWatchedKeyword(changed).ok);
    EXPECT_EQ(opened.store->WatchList(), (std::vector<WatchedKeyword>{changed, scarf}));

    bool found = false;
    ASSERT_TRUE(opened.store->RemoveWatchedKeyword(changed.keyword, &found).ok);
    EXPECT_TRUE(found);
    ASSERT_TRUE(opened.store->RemoveWatchedKeyword(Gbk("没有的"), &found).ok);
    EXPECT_FALSE(found);
    EXPECT_EQ(opened.store->WatchList(), std::vector<WatchedKeyword>{scarf});
    // Re-added, it starts without the removed one's items.
    ASSERT_TRUE(opened.store->SaveWatchedKeyword({changed.keyword, 1, 1, 3, {}}).ok);
    EXPECT_TRUE(opened.store->WatchList().back().ownItems.empty());
}

TEST(WatchListStore, TheLastWatchRunsExistingCollectionIsTheBasis) {
    ScratchDir dir;
    auto opened = CollectionStore::Open(StoreFileIn(dir.Path()));
    ASSERT_TRUE(opened.store);
    CollectionStore& store = *opened.store;
    const std::string keyword = Gbk("连衣裙");
    EXPECT_FALSE(store.LastWatchCollection(keyword));
    EXPECT_FALSE(store.LastWatchRun());

    int64_t first = 0, second = 0, byHand = 0;
    ASSERT_TRUE(store.Save(MakeCollection(1, 3), &first).ok);
    WatchRunRecord week1{0, 100, 200, 0, "/tmp/w1/report.txt", ""};
    ASSERT_TRUE(store.SaveWatchRun(week1, {{keyword, first}}).ok);
    ASSERT_TRUE(store.Save(MakeCollection(2, 3), &second).ok);
    WatchRunRecord week2{0, 300, 400, 3, "/tmp/w2/report.txt", Gbk("本周提醒：1件宝贝该换时段")};
    ASSERT_TRUE(store.SaveWatchRun(week2, {{keyword, second}}).ok);
    // A collection made by hand in between is no watch collection.
    ASSERT_TRUE(store.Save(MakeCollection(3, 3), &byHand).ok);

    EXPECT_EQ(store.LastWatchCollection(keyword), second);
    const auto last = store.LastWatchRun();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id, week2.id);
    EXPECT_EQ(last->exitCode, 3);
    EXPECT_EQ(last->findings, week2.findings);
    EXPECT_EQ(last->report, week2.report);

    ASSERT_TRUE(store.Remove(second).ok);
    // A deleted one gives way to the run before.
    EXPECT_EQ(store.LastWatchCollection(keyword), first);
}

}  // namespace
}  // namespace dp::tests
