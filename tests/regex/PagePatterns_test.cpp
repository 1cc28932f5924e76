// The three patterns the system cuts pages with, on realistic pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collect/ItemPatterns.h"
#include "lookup/StampPattern.h"
#include "regex/PageFixture.h"
#include "regex/RegexObject.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

// Groups 1 to 6 of every match, back in UTF-8.
std::vector<std::vector<std::string>> Groups(const RegexObject& re) {
    // Matches and groups are both counted from 1, so match i runs from 1 to MatchCount inclusive.
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= re.MatchCount(); ++i) {
        std::vector<std::string> row;
        for (int g = 1; g <= 6; ++g)
            row.push_back(re.SubMatchText(i, g));
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::vector<std::string>> Expected(const std::vector<PageItem>& items) {
    std::vector<std::vector<std::string>> rows;
    for (const PageItem& it : items) {
        rows.push_back({it.count, it.price, it.address, it.title, it.seller, it.id});
    }
    return rows;
}

// Two items as the list writes them, CR LF line ends, with a second link to
// the item before the dealing count and other "title" attributes about.
std::string TwoItems(const char* dealing) {
    std::string markup =
        R"(<div class="item J_MouserOnverReq  " data-category="auctions" data-index="0">
  <div class="pic-box"><a class="pic-link J_ClickStat" href="//item.taobao.com/item.htm?id=41234567890" target="_blank"><img alt="韩版 宽松 T恤" /></a></div>
  <div class="col end dealing" >1523DEALING</div>
  <div class="col price g_price g_price-highlight">
    <i>￥</i>39.00 </div>
  <div class="row row-2 title">
    <a href="//item.taobao.com/item.htm?id=41234567890" class="J_ClickStat" data-nid="41234567890" target="_blank" title="2026新款 韩版 宽松 纯棉 短袖 T恤 女" trace="auction" trace-pid="" >2026新款</a>
  </div>
  <div class="shop"><a class="shopname J_MouseEneterLeave" data-userid="2201234" href="//store.taobao.com/shop/view_shop.htm?user_number_id=2201234">衣之恋 旗舰店</a></div>
  <div class="location">广东 广州</div>
  <div class="row row-4 g-clearfix" data-item="41234567890"></div>
</div>
<div class="item J_MouserOnverReq  " data-category="auctions" data-index="1">
  <div class="col end dealing" >8DEALING</div>
  <div class="col price g_price"><span>￥</span>
    <i>￥</i>128.50</div>
  <div class="row row-2 title">
    <a href="http://detail.tmall.com/item.htm?id=599887766&amp;skuId=3" class="J_ClickStat" target="_blank" title="男士 休闲裤 &quot;加厚&quot;" trace="auction" >男士</a>
  </div>
  <div class="shop"><a href="//store.taobao.com/shop/view_shop.htm?user_number_id=77">Best数码</a></div>
  <div class="row row-4" data-item="599887766"></div>
</div>
)";
    // Each LF gets a CR before it, so both items' markup has CR LF line ends, as the list writes
    // them.
    std::string out;
    for (char c : markup) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    // The second search starts from the first replacement and finds the second item's marker,
    // because the replacement text holds no "DEALING".
    const size_t at = out.find("DEALING");
    out.replace(at, 7, dealing);
    out.replace(out.find("DEALING", at), 7, dealing);
    return out;
}

// The first title comes from the title attribute, not the link text. The second address stops
// before its "&amp;" query part, the second title keeps its &quot; entities, and the prices leave
// out the currency sign.
const std::vector<std::vector<std::string>> kTwoItems = {
    {"1523", "39.00", "//item.taobao.com/item.htm?id=41234567890",
     "2026新款 韩版 宽松 纯棉 短袖 T恤 女", "衣之恋 旗舰店", "41234567890"},
    {"8", "128.50", "http://detail.tmall.com/item.htm?id=599887766", "男士 休闲裤 &quot;加厚&quot;",
     "Best数码", "599887766"},
};

TEST(PagePatterns, PaymentsPatternCapturesEachFieldExactly) {
    RegexObject re;
    // With the other wording the same markup gives zero matches while Search still returns true,
    // so true means the search ran, not that something matched.
    ASSERT_TRUE(re.Search(PaymentsPattern(), TwoItems("人付款")));
    EXPECT_EQ(Groups(re), kTwoItems);
    ASSERT_TRUE(re.Search(PaymentsPattern(), TwoItems("人收货")));
    EXPECT_EQ(re.MatchCount(), 0);
}

TEST(PagePatterns, ReceiptsPatternCapturesEachFieldExactly) {
    RegexObject re;
    ASSERT_TRUE(re.Search(ReceiptsPattern(), TwoItems("人收货")));
    EXPECT_EQ(Groups(re), kTwoItems);
    ASSERT_TRUE(re.Search(ReceiptsPattern(), TwoItems("人付款")));
    EXPECT_EQ(re.MatchCount(), 0);
}

TEST(PagePatterns, FullSearchPagesGiveEveryItem) {
    const std::vector<PageItem> items = MakePageItems(48);
    struct Case {
        bool receipts;
        size_t bytes;
    };
    // 2 MB is five times the largest real page: the match budget has room.
    for (const Case c : {Case{false, 150'000}, Case{false, 400'000}, Case{true, 400'000},
                         Case{false, 2'000'000}}) {
        const std::string page = SearchPage(items, c.receipts, c.bytes);
        RegexObject re;
        ASSERT_TRUE(re.Search(c.receipts ? ReceiptsPattern() : PaymentsPattern(), page));
        EXPECT_EQ(Groups(re), Expected(items)) << c.bytes << (c.receipts ? " receipts" : "");
    }
}

TEST(PagePatterns, StampPatternFindsTheFirstStamp) {
    struct Case {
        const char* name;
        std::string page;
        std::string stamp;
    };
    std::string twoStamps = ItemPage(20'000, "1765540800000");
    // The inserted stamp goes in at offset 100, well ahead of the one ItemPage places near the
    // end, so the case checks that the earlier one in page order is taken.
    twoStamps.insert(100, "&ends=1111111111111");
    const Case cases[] = {
        {"near the end of 150 KB", ItemPage(150'000, "1765540800000"), "1765540800000"},
        {"near the end of 1 MB", ItemPage(1'000'000, "1765540800000"), "1765540800000"},
        {"none in 150 KB", ItemPage(150'000, ""), ""},
        {"too few digits", ItemPage(150'000, "176554080000"), ""},
        {"the first of two", twoStamps, "1111111111111"},
        {"upper-case marker", "x&ENDS=1765540800000&", "1765540800000"},
        {"empty page", "", ""},
    };
    for (const Case& c : cases) {
        RegexObject re;
        ASSERT_TRUE(re.Search(kStampPattern, c.page)) << c.name;
        // Where nothing matches, the cases expect SubMatchText(1, 1) to give an empty string.
        EXPECT_EQ(re.SubMatchText(1, 1), c.stamp) << c.name;
    }
}

// Markup that changed so the last part of the pattern is never found: every
// dealing count then tries every later price, link, title and seller before
// giving up, which without the engine's budget would not end in our lifetime.
TEST(PagePatterns, RunawayBacktrackingEndsAsNoMatch) {
    const std::vector<PageItem> items = MakePageItems(48);
    std::string page = SearchPage(items, false, 400'000);
    // Each replacement keeps the length, and the next find starts at the renamed text, which no
    // longer matches, so the loop moves on and renames every item's closing anchor.
    for (size_t at = page.find("data-item="); at != std::string::npos;
         at = page.find("data-item=", at)) {
        page.replace(at, 10, "data-nidd=");
    }
    RegexObject re;
    EXPECT_TRUE(re.Search(PaymentsPattern(), page));
    EXPECT_EQ(re.MatchCount(), 0);
}

TEST(PagePatterns, MatchesBeforeARunawayStay) {
    const std::vector<PageItem> items = MakePageItems(48);
    std::string page = SearchPage(items, false, 400'000);
    // This finds item 24's count with the payments wording; renaming only from there on leaves
    // items 0 to 23 whole, so their matches must survive the failing search after them.
    const size_t half = page.find(">" + items[24].count + "人付款");
    ASSERT_NE(half, std::string::npos);
    for (size_t at = page.find("data-item=", half); at != std::string::npos;
         at = page.find("data-item=", at)) {
        page.replace(at, 10, "data-nidd=");
    }
    RegexObject re;
    EXPECT_TRUE(re.Search(PaymentsPattern(), page));
    const std::vector<PageItem> firstHalf(items.begin(), items.begin() + 24);
    EXPECT_EQ(Groups(re), Expected(firstHalf));
}

// A repeated group keeps one backtracking entry per turn: far more than the
// engine's default stack holds, yet a real match that must not be lost.
TEST(PagePatterns, DeepBacktrackingStillMatches) {
    std::string subject;
    // 50000 pairs make 100000 characters before the "c". Group 1 keeps the last "a" it took even
    // though the final turn matched "b".
    for (int i = 0; i < 50'000; ++i)
        subject += "ab";
    RegexObject re;
    ASSERT_TRUE(re.Search("(?:(a)|b)*c", subject + "c"));
    EXPECT_EQ(re.MatchCount(), 1);
    EXPECT_EQ(re.SubMatchText(1, 1), "a");
}

}  // namespace
}  // namespace dp::tests
