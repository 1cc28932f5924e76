// The seller's own items in the history store: kept across a restart, a new
// list replaces the old, and an older store gains the table.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "store/CollectionStore.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

TEST(OwnItemsStore, ListAndTimesSurviveARestart) {
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path());
    const std::vector<SavedOwnItem> items = {
        {"654321987012", "夏季连衣裙", "2026-12-17 21:05:00"},
        {"600000000001", "", "连接错误！"},
        {"100000", "围巾,红色\"新款\"", ""},
    };
    {
        auto opened = CollectionStore::Open(file);
        ASSERT_TRUE(opened.store) << opened.message;
        EXPECT_TRUE(opened.store->LoadOwnItems().empty());
        ASSERT_TRUE(opened.store->SaveOwnItems(items).ok);
    }
    {
        auto opened = CollectionStore::Open(file);
        ASSERT_TRUE(opened.store);
        StoreResult result;
        EXPECT_EQ(opened.store->LoadOwnItems(&result), items);
        EXPECT_TRUE(result.ok);
        // A new list replaces the old one whole.
        ASSERT_TRUE(opened.store->SaveOwnItems({items[2]}).ok);
    }
    auto opened = CollectionStore::Open(file);
    EXPECT_EQ(opened.store->LoadOwnItems(), std::vector<SavedOwnItem>{items[2]});
}

TEST(OwnItemsStore, AStoreOfTheSecondSchemaGainsTheTable) {
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path());
    {
        auto opened = CollectionStore::Open(file);
        ASSERT_TRUE(opened.store->Save(MakeCollection(1, 3)).ok);
    }
    {
        SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
        // The tables of the second schema and nothing later.
        raw.exec("DROP TABLE own_item");
        for (const char* table : {"watch_keyword", "watch_own_item", "watch_run",
                                  "watch_collection", "watch_hours", "watch_setting"})
            raw.exec(std::string("DROP TABLE ") + table);
        raw.exec("ALTER TABLE collection DROP COLUMN imported_from");
        raw.exec("PRAGMA user_version = 2");
    }
    auto opened = CollectionStore::Open(file);
    ASSERT_TRUE(opened.store) << opened.message;
    EXPECT_EQ(opened.store->SchemaVersion(), CollectionStore::kSchemaVersion);
    EXPECT_EQ(opened.store->List().size(), 1u);
    ASSERT_TRUE(opened.store->SaveOwnItems({{"123456", "", ""}}).ok);
    EXPECT_EQ(opened.store->LoadOwnItems().size(), 1u);
}

// A time keeps the moment it was found, a failure beside it and the relist
// moment planned; a store of the schema before them gains them, its times undated.
TEST(OwnItemsStore, TimesKeepTheirDates) {
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path());
    SavedOwnItem dated("654321987012", "", "2026-12-17 21:05:00");
    dated.foundAt = MakeDateTime(2026, 12, 14, 9, 12, 5);
    dated.failure = "连接错误！";
    dated.plannedRelist = MakeDateTime(2026, 12, 17, 21, 30, 0);
    {
        auto opened = CollectionStore::Open(file);
        ASSERT_TRUE(opened.store->SaveOwnItems({dated}).ok);
    }
    {
        auto opened = CollectionStore::Open(file);
        EXPECT_EQ(opened.store->LoadOwnItems(), std::vector<SavedOwnItem>{dated});
    }
    {
        SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
        raw.exec("DROP TABLE own_item");
        // The seventh schema's tables, which a fourth has not.
        raw.exec("DROP TABLE watch_hours");
        raw.exec("DROP TABLE watch_setting");
        // As the fourth schema made it, to the spaces.
        raw.exec(
            "CREATE TABLE own_item( seq INTEGER PRIMARY KEY, item_id TEXT NOT NULL, title TEXT "
            "NOT NULL, delist_time TEXT NOT NULL )");
        raw.exec("INSERT INTO own_item VALUES(0, '600000000001', '', '2026-12-17 21:05:00')");
        raw.exec("ALTER TABLE collection DROP COLUMN imported_from");
        raw.exec("PRAGMA user_version = 4");
    }
    auto opened = CollectionStore::Open(file);
    ASSERT_TRUE(opened.store) << opened.message;
    EXPECT_EQ(opened.store->SchemaVersion(), CollectionStore::kSchemaVersion);
    const std::vector<SavedOwnItem> loaded = opened.store->LoadOwnItems();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].delistTime, "2026-12-17 21:05:00");
    EXPECT_EQ(loaded[0].foundAt, EarliestDateTime());
    EXPECT_EQ(loaded[0].plannedRelist, EarliestDateTime());
}

TEST(OwnItemsStore, ReadOnlyStoreSaysSoAndKeepsTheList) {
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path());
    {
        auto opened = CollectionStore::Open(file);
        ASSERT_TRUE(opened.store->SaveOwnItems({{"123456", "", ""}}).ok);
    }
    auto opened = CollectionStore::Open(file, {.readOnly = true});
    ASSERT_TRUE(opened.store);
    const StoreResult saved = opened.store->SaveOwnItems({});
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.message.find("我的宝贝没有保存"), std::string::npos);
    EXPECT_EQ(opened.store->LoadOwnItems().size(), 1u);
}

}  // namespace
}  // namespace dp::tests
