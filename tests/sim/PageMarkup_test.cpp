#include "sim/PageMarkup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "MatchAll.h"
#include "collect/ItemPatterns.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

constexpr int64_t kNow = 1796000000;  // a fixed moment in 2026
const std::string kBase = "http://127.0.0.1:18080";

void ExpectPatternGivesGroundTruth(const std::vector<sim::SimItem>& items, bool receipts,
                                   const std::string& page) {
    const auto matches = MatchAll(ItemPattern(receipts ? 2 : 1), page);
    ASSERT_EQ(matches.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(matches[i][1], items[i].count);
        EXPECT_EQ(matches[i][2], items[i].price);
        EXPECT_EQ(matches[i][3], items[i].address);
        EXPECT_EQ(matches[i][4], items[i].title);
        EXPECT_EQ(matches[i][5], items[i].seller);
        EXPECT_EQ(matches[i][6], items[i].id);
    }
}

TEST(PageMarkupTest, BothPatternsExtractExactlyTheItemsOfTheirPage) {
    for (int source : {1, 2}) {
        for (int sort : {1, 2}) {
            for (int offset : {0, 44, 88}) {
                SCOPED_TRACE(std::to_string(source) + std::to_string(sort) + "/" +
                             std::to_string(offset));
                const auto items = sim::MakeItems("连衣裙", source, sort, offset, 44, kBase, kNow);
                const bool receipts = sort == 2;
                const auto page = sim::RenderSearchPage(items, receipts, 300 * 1024, 7);
                ExpectPatternGivesGroundTruth(items, receipts, page);
                // The other sort's pattern finds nothing on this page.
                EXPECT_TRUE(MatchAll(ItemPattern(receipts ? 1 : 2), page).empty());
            }
        }
    }
}

TEST(PageMarkupTest, PagesAreLargeManyLinedAndCarryTrickyTitles) {
    const auto items = sim::MakeItems("手机壳", 1, 1, 0, 48, kBase, kNow);
    const auto page = sim::RenderSearchPage(items, false, 400 * 1024, 3);
    EXPECT_GT(page.size(), 300u * 1024);
    EXPECT_LT(page.size(), 500u * 1024);
    EXPECT_GT(std::count(page.begin(), page.end(), '\n'), 3000);
    EXPECT_NE(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("<style"), std::string::npos);

    // Across a few keywords, titles with commas and double quotes and
    // protocol-relative addresses all occur, and the pattern still holds.
    std::vector<sim::SimItem> all;
    for (const char* keyword : {"a", "b", "c", "d"}) {
        const auto more = sim::MakeItems(keyword, 1, 2, 44, 44, kBase, kNow);
        all.insert(all.end(), more.begin(), more.end());
    }
    auto has = [&](auto predicate) { return std::any_of(all.begin(), all.end(), predicate); };
    EXPECT_TRUE(has([](const sim::SimItem& i) { return i.title.find(',') != std::string::npos; }));
    EXPECT_TRUE(has([](const sim::SimItem& i) { return i.title.find('"') != std::string::npos; }));
    EXPECT_TRUE(has([](const sim::SimItem& i) { return i.address.rfind("//", 0) == 0; }));
    EXPECT_TRUE(has([](const sim::SimItem& i) { return i.address.rfind("http://", 0) == 0; }));
    ExpectPatternGivesGroundTruth(all, true, sim::RenderSearchPage(all, true, 200 * 1024, 9));
}

TEST(PageMarkupTest, ItemsAreDeterministicPerQueryAndDifferBetweenQueries) {
    const auto a = sim::MakeItems("kw", 1, 1, 0, 48, kBase, kNow);
    const auto b = sim::MakeItems("kw", 1, 1, 0, 48, kBase, kNow);
    const auto c = sim::MakeItems("kw", 1, 1, 44, 44, kBase, kNow);
    const auto d = sim::MakeItems("kw", 2, 1, 0, 44, kBase, kNow);
    ASSERT_EQ(a.size(), 48u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].id, b[i].id);
        EXPECT_EQ(a[i].title, b[i].title);
    }
    EXPECT_NE(a[0].id, c[0].id);
    EXPECT_NE(a[0].id, d[0].id);
    EXPECT_EQ(sim::RenderSearchPage(a, false, 100000, 1),
              sim::RenderSearchPage(b, false, 100000, 1));
}

TEST(PageMarkupTest, DelistingTimesLieInTheComingSevenDaysAndRecurWeekly) {
    const auto items = sim::MakeItems("kw", 1, 2, 0, 44, kBase, kNow);
    for (const auto& item : items) {
        EXPECT_GT(item.delistUnixSeconds, kNow);
        EXPECT_LE(item.delistUnixSeconds, kNow + 7 * 24 * 3600);
        // A week later the same item delists at the same moment of the week.
        const sim::SimItem later = sim::MakeItem(item.id, kBase, kNow + 7 * 24 * 3600);
        EXPECT_EQ(later.delistUnixSeconds, item.delistUnixSeconds + 7 * 24 * 3600);
        EXPECT_EQ(later.title, item.title);
    }
}

TEST(PageMarkupTest, ItemPageCarriesTheStampNearTheEnd) {
    const sim::SimItem item = sim::MakeItem("612345678901", kBase, kNow);
    const std::string page = sim::RenderItemPage(item, true, 150 * 1024, 5);
    EXPECT_GT(page.size(), 120u * 1024);
    EXPECT_LT(page.size(), 180u * 1024);
    const auto pos = page.find("&ends=");
    ASSERT_NE(pos, std::string::npos);
    EXPECT_GT(pos, page.size() * 9 / 10);
    EXPECT_EQ(page.substr(pos + 6, 13), std::to_string(item.delistUnixSeconds * 1000));
    EXPECT_EQ(sim::RenderItemPage(item, false, 150 * 1024, 5).find("&ends="), std::string::npos);
}

TEST(PageMarkupTest, MarketTimeIsUtcPlusEight) {
    EXPECT_EQ(sim::MarketTimeText(0), "1970-01-01 08:00:00");
    EXPECT_EQ(sim::MarketTimeText(1796000000), "2026-11-30 08:53:20");
}

}  // namespace
}  // namespace dp::tests
