#include "store/CompareCollections.h"

#include <gtest/gtest.h>

#include "text/Cp936.h"

namespace dp::tests {
namespace {

CollectedItem Item(const char* id, const char* delist, const char* payments) {
    CollectedItem item;
    item.itemId = id;
    item.title = std::string("title ") + id;
    item.address = std::string("http://item/") + id;
    item.delistTime = delist;
    item.payments = payments;
    return item;
}

std::vector<std::string> Ids(const std::vector<CollectedItem>& items) {
    std::vector<std::string> ids;
    for (const CollectedItem& item : items)
        ids.push_back(item.itemId);
    return ids;
}

// 2026-12-07 is a Monday.
// The seller's own items show in their keyword's search too; they are no
// competitors that came, went or moved, and add nothing to the sums.
TEST(CompareCollections, TheSellersOwnItemsAreLeftOut) {
    Collection older;
    older.items = {Item("600000000001", "2026年12月7日10时", "40"),
                   Item("7", "2026年12月7日11时", "9")};
    Collection newer;
    newer.items = {Item("600000000002", "2026年12月8日21时", "3"),
                   Item("7", "2026年12月14日11时", "9")};
    const CollectionComparison c =
        CompareCollections(older, newer, {"600000000001", "600000000002"});
    EXPECT_TRUE(c.added.empty());
    EXPECT_TRUE(c.gone.empty());
    EXPECT_TRUE(c.moved.empty());
    EXPECT_DOUBLE_EQ(0, c.older[0][10]);
    EXPECT_DOUBLE_EQ(0, c.newer[1][21]);
    EXPECT_DOUBLE_EQ(9, c.newer[0][11]);
}

TEST(CompareCollections, FindsNewGoneAndMovedItemsAndTheSlotDifference) {
    Collection older;
    older.items = {
        Item("1", "2026年12月7日10时30分", "100"),  // stays in its slot a week later
        Item("2", "2026年12月8日9时", "50"),        // moves to Wednesday 21:15
        Item("3", "2026年12月9日23时", "7"),        // gone
        Item("4", "连接错误！", "5"),               // failed before: not "moved"
        Item("1", "2026年12月7日10时30分", "100"),  // listed twice: one competitor
    };
    Collection newer;
    newer.items = {
        Item("5", "2026年12月13日0时", "30"),  // new, Sunday 0:00
        Item("1", "2026年12月14日10时30分", "120"),
        Item("2", "2026年12月16日21时15分", "60"),
        Item("4", "2026年12月18日8时", "5"),
    };
    const CollectionComparison c = CompareCollections(older, newer);
    EXPECT_EQ((std::vector<std::string>{"5"}), Ids(c.added));
    EXPECT_EQ((std::vector<std::string>{"3"}), Ids(c.gone));
    ASSERT_EQ(1u, c.moved.size());
    EXPECT_EQ("2", c.moved[0].older.itemId);
    EXPECT_EQ("2026年12月8日9时", c.moved[0].older.delistTime);
    EXPECT_EQ("2026年12月16日21时15分", c.moved[0].newer.delistTime);

    // Monday 10h: 120 now, 100 + 100 before (the duplicate row counts, as in
    // the analysis grid).
    EXPECT_DOUBLE_EQ(120 - 200, c.difference[0][10]);
    EXPECT_DOUBLE_EQ(-50, c.difference[1][9]);  // Tuesday 9h
    EXPECT_DOUBLE_EQ(60 - 7, c.difference[2][21] + c.difference[2][23] + 0);
    EXPECT_DOUBLE_EQ(60, c.difference[2][21]);  // Wednesday 21h
    EXPECT_DOUBLE_EQ(-7, c.difference[2][23]);
    EXPECT_DOUBLE_EQ(30, c.difference[6][0]);  // Sunday 0h
    EXPECT_DOUBLE_EQ(5, c.difference[4][8]);   // Friday 8h: the failure was no slot
    double total = 0;
    for (const auto& day : c.difference) {
        for (double v : day)
            total += v;
    }
    EXPECT_DOUBLE_EQ((120 + 60 + 30 + 5) - (200 + 50 + 7), total);
}

TEST(CompareCollections, ItemsWithoutIdAreMatchedByAddress) {
    Collection older;
    older.items = {Item("", "2026年12月7日1时", "1")};
    older.items[0].address = "http://item/a";
    Collection newer = older;
    newer.items.push_back(Item("", "2026年12月7日2时", "1"));
    newer.items[1].address = "http://item/b";
    const CollectionComparison c = CompareCollections(older, newer);
    ASSERT_EQ(1u, c.added.size());
    EXPECT_EQ("http://item/b", c.added[0].address);
    EXPECT_TRUE(c.gone.empty());
    EXPECT_TRUE(c.moved.empty());
}

// A collection and itself, or an import of its own rows, have nothing to
// compare, and say so; an import of other rows, or two collections made
// here that found the same, are compared as ever.
TEST(CompareCollections, ItselfOrAnImportOfItsRowsHasNothingToCompare) {
    Collection original;
    original.info.id = 4;
    original.items = {Item("1", "2026年12月7日10时", "40"), Item("2", "2026年12月8日11时", "9")};
    Collection imported = original;
    imported.info.id = 9;
    imported.info.importedFrom = "连衣裙.csv";
    Collection otherImport = imported;
    otherImport.items[1].payments = "10";
    Collection again = original;
    again.info.id = 5;
    const struct {
        const char* name;
        const Collection* older;
        const Collection* newer;
        const char* text;
    } cases[] = {
        {"itself", &original, &original, "选中的是同一次采集，没有可以比较的变化。"},
        {"its import, older", &imported, &original,
         "这两次采集的商品完全相同：一次是从“连衣裙.csv”导入的同一份记录，没有可以比较的变化。"},
        {"its import, newer", &original, &imported,
         "这两次采集的商品完全相同：一次是从“连衣裙.csv”导入的同一份记录，没有可以比较的变化。"},
        {"an import of other rows", &original, &otherImport, ""},
        {"two collected here", &original, &again, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NothingToCompareText(*c.older, *c.newer), c.text);
    }
}

TEST(CompareCollections, DifferentConditionsAreNamedNewerFirst) {
    struct Case {
        int source, sort, pages;  // the newer collection's; the older: 全网/人气/前3页
        const char* text;
    };
    const Case cases[] = {
        {1, 1, 3, ""},
        {1, 2, 2, "两次采集的条件不同：全网/销量/前2页 与 全网/人气/前3页"},
        {2, 1, 3, "两次采集的条件不同：天猫/人气/前3页 与 全网/人气/前3页"},
        {1, 1, 1, "两次采集的条件不同：全网/人气/前1页 与 全网/人气/前3页"},
    };
    CollectionInfo older;
    older.keyword = "连衣裙";
    older.pages = 3;
    for (const Case& c : cases) {
        CollectionInfo newer = older;
        newer.source = c.source;
        newer.sort = c.sort;
        newer.pages = c.pages;
        // Times and counts are no conditions.
        newer.startedUnix = 99;
        newer.itemCount = 7;
        EXPECT_EQ(c.text, ConditionsDifferText(older, newer)) << c.text;
    }
}

}  // namespace
}  // namespace dp::tests
