// The weekly watch in the history store: the list survives a restart in the
// order given, a keyword added again is changed in place, a removed one goes
// with its own items, and each keyword's last watch collection is the basis
// of the next comparison.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <optional>

#include "StoreFixture.h"
#include "store/CollectionStore.h"
#include "text/Cp936.h"
#include "text/MessageLanguage.h"

namespace dp::tests {
namespace {

TEST(WatchListStore, KeywordsAndOwnItemsSurviveARestartInTheirOrder) {
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path());
    const WatchedKeyword dress{"连衣裙", 1, 1, 3, {{"654321987012", "夏季连衣裙", ""}}};
    const WatchedKeyword scarf{"围巾", 2, 2, 1, {}};
    {
        auto opened = CollectionStore::Open(file);
        ASSERT_TRUE(opened.store) << opened.message;
        ASSERT_TRUE(opened.store->SaveWatchedKeyword(dress).ok);
        ASSERT_TRUE(opened.store->SaveWatchedKeyword(scarf).ok);
    }
    auto opened = CollectionStore::Open(file);
    EXPECT_EQ(opened.store->WatchList(), (std::vector<WatchedKeyword>{dress, scarf}));

    // Added again: new choices and items, the same place.
    WatchedKeyword changed = dress;
    changed.pages = 1;
    changed.ownItems = {{"600000100000", "", ""}, {"600000100001", "", ""}};
    ASSERT_TRUE(opened.store->SaveWatchedKeyword(changed).ok);
    EXPECT_EQ(opened.store->WatchList(), (std::vector<WatchedKeyword>{changed, scarf}));

    bool found = false;
    ASSERT_TRUE(opened.store->RemoveWatchedKeyword(changed.keyword, &found).ok);
    EXPECT_TRUE(found);
    ASSERT_TRUE(opened.store->RemoveWatchedKeyword("没有的", &found).ok);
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
    const std::string keyword = "连衣裙";
    EXPECT_FALSE(store.LastWatchCollection(keyword));
    EXPECT_FALSE(store.LastWatchRun());

    int64_t first = 0, second = 0, byHand = 0;
    ASSERT_TRUE(store.Save(MakeCollection(1, 3), &first).ok);
    WatchRunRecord week1{0, 100, 200, 0, "/tmp/w1/report.txt", ""};
    ASSERT_TRUE(store.SaveWatchRun(week1, {{keyword, first}}).ok);
    ASSERT_TRUE(store.Save(MakeCollection(2, 3), &second).ok);
    WatchRunRecord week2{0, 300, 400, 3, "/tmp/w2/report.txt", "本周提醒：1件宝贝该换时段"};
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

// Rows written into the store by hand, read back as a file's would be:
// each bad one skipped and named with its reason, the good ones kept.
TEST(WatchListStore, EveryRowIsCheckedAsIfItCameFromAFile) {
    SetMessageLanguage(MessageLanguage::Chinese);
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path());
    {
        auto opened = CollectionStore::Open(file);
        ASSERT_TRUE(opened.store);
        ASSERT_TRUE(opened.store->SaveWatchedKeyword({"连衣裙", 1, 1, 3, {}}).ok);
    }
    {
        SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
        // A NULL keyword, which the layout forbids: written as a damaged or
        // hand-edited file would hold it.
        raw.exec("PRAGMA writable_schema = ON");
        raw.exec(
            "UPDATE sqlite_master SET sql = replace(sql, 'keyword TEXT NOT NULL UNIQUE', "
            "'keyword TEXT UNIQUE') WHERE name = 'watch_keyword'");
    }
    {
        SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
        SQLite::Statement insert(raw,
                                 "INSERT INTO watch_keyword(keyword, source, sort, pages) "
                                 "VALUES(?, ?, ?, 1)");
        const struct {
            std::optional<std::string> keyword;
            int source, sort;
        } rows[] = {
            {std::string(), 1, 1},
            {std::nullopt, 1, 1},
            {std::string("   "), 1, 1},
            {std::string("a\x1b]0;owned\x07"), 1, 1},
            {std::string(1 << 20, 'k'), 1, 1},
            {std::string(101, 'k'), 1, 1},
            {std::string("围巾"), 7, 1},
            {std::string("\xf0\x9f\x98\x80"), 1, 1},  // no GBK
            {std::string("好的"), 2, 2},
        };
        for (const auto& row : rows) {
            if (row.keyword)
                insert.bind(1, *row.keyword);
            else
                insert.bind(1);
            insert.bind(2, row.source);
            insert.bind(3, row.sort);
            insert.exec();
            insert.reset();
        }
        raw.exec(
            "INSERT INTO watch_keyword(keyword, source, sort, pages) VALUES(x'00ff', 1, 1, 1)");
        SQLite::Statement item(raw,
                               "INSERT INTO watch_own_item(keyword, seq, item_id, title, "
                               "delist_time) VALUES(?, ?, ?, 't', '')");
        const char* const ids[] = {"600000000001",   "6000000\r\nX", "1234567",
                                   "12345678901234", "abcdefghij",   "60000000"};
        int seq = 0;
        for (const char* id : ids) {
            item.bind(1, "好的");
            item.bind(2, seq++);
            item.bind(3, id);
            item.exec();
            item.reset();
        }
        // More than a file may hold under one keyword.
        for (int i = 0; i < 2003; ++i) {
            item.bind(1, "连衣裙");
            item.bind(2, i);
            item.bind(3, std::to_string(600000000000LL + i));
            item.exec();
            item.reset();
        }
        raw.exec("PRAGMA writable_schema = ON");
        raw.exec(
            "UPDATE sqlite_master SET sql = replace(sql, 'keyword TEXT UNIQUE', "
            "'keyword TEXT NOT NULL UNIQUE') WHERE name = 'watch_keyword'");
    }
    auto opened = CollectionStore::Open(file);
    ASSERT_TRUE(opened.store) << opened.message;
    const WatchListRead read = opened.store->ReadWatchList();
    ASSERT_TRUE(read.result.ok) << read.result.message;
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].keyword, "连衣裙");
    EXPECT_EQ(read.entries[0].ownItems.size(), 2000u);
    EXPECT_EQ(read.entries[1].keyword, "好的");
    ASSERT_EQ(read.entries[1].ownItems.size(), 2u);
    EXPECT_EQ(read.entries[1].ownItems[0].itemId, "600000000001");
    EXPECT_EQ(read.entries[1].ownItems[1].itemId, "60000000");

    std::vector<std::string> said;
    for (const SkippedWatchRow& skipped : read.skipped)
        said.push_back(SkippedWatchRowText(skipped));
    const std::vector<std::string> expected = {
        "关键词 '连衣裙' 的第 2001 件宝贝：从这一件起的 3 件没有读：一个关键词最多 2000 件宝贝",
        "关注列表第 2 条：关键词是空的",
        "关注列表第 3 条：关键词是空的（NULL）",
        "关注列表第 4 条（'   '）：关键词是空的",
        "关注列表第 5 条（'a\\x1b]0;owned\\x07'）：关键词里有控制字符",
        "关注列表第 6 条（'kkkkkkkkkkkkkkkkkkkk'）：关键词太长（1048576 个字符，最多 100 个）",
        "关注列表第 7 条（'kkkkkkkkkkkkkkkkkkkk'）：关键词太长（101 个字符，最多 100 个）",
        "关注列表第 8 条（'围巾'）：搜索条件不对（范围、排序或页数超出可选的值）",
        "关注列表第 9 条（'\xf0\x9f\x98\x80'）：关键词里有淘宝的编码（GBK）没有的字符",
        "关键词 '好的' 的第 2 件宝贝：宝贝ID '6000000\\r\\nX' 不是 8 到 13 位数字",
        "关键词 '好的' 的第 3 件宝贝：宝贝ID '1234567' 不是 8 到 13 位数字",
        "关键词 '好的' 的第 4 件宝贝：宝贝ID （14 个字符） 不是 8 到 13 位数字",
        "关键词 '好的' 的第 5 件宝贝：宝贝ID 'abcdefghij' 不是 8 到 13 位数字",
        "关注列表第 11 条：关键词不是文字",
    };
    EXPECT_EQ(said, expected);
    // The plain list is the rows that passed.
    EXPECT_EQ(opened.store->WatchList(), read.entries);
}

}  // namespace
}  // namespace dp::tests
