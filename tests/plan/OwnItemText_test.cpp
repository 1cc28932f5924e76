// Reading the seller's pasted ids and addresses: which texts are ids, titles,
// repeats, ignored lines and the limits.
#include "plan/OwnItemText.h"

#include <gtest/gtest.h>

#include "text/Cp936.h"

namespace dp::tests {
namespace {

// `items` lists the expected pairs in their expected order. `ignored` holds 1-based line numbers.
// `repeats` counts sightings of an id after its first.
struct ParseCase {
    const char* name;
    const char* utf8;
    std::vector<std::pair<std::string, std::string>> items;  // id, title (UTF-8)
    std::vector<int> ignored;
    int repeats = 0;
};

// Lets most cases omit ignored lines and repeats, which then default to none and zero.
ParseCase Case(const char* name, const char* utf8,
               std::vector<std::pair<std::string, std::string>> items,
               std::vector<int> ignored = {}, int repeats = 0) {
    return {name, utf8, std::move(items), std::move(ignored), repeats};
}

class OwnItemTextTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(OwnItemTextTable, ReadsIdsAndTitles) {
    const ParseCase& c = GetParam();
    // Parses the UTF-8 text directly, with no file or encoding detection in the way.
    const OwnItemParse parse = ParseOwnItemText(c.utf8);
    ASSERT_TRUE(parse.ok) << parse.message;
    std::vector<std::pair<std::string, std::string>> items;
    for (const OwnItemEntry& e : parse.items)
        items.emplace_back(e.itemId, e.title);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(parse.ignoredLines, c.ignored);
    EXPECT_EQ(parse.repeats, c.repeats);
}

// Only the id parameter of an address counts, not skuId or userid. A tab or two blanks start a
// title, one blank does not, and a title goes to the last id on its line. Blank and whitespace
// lines are not listed as ignored (Junk lists 1 to 5 only). An id repeated three times counts as
// one item with repeats 2 and keeps the first title it gets. The param name doubles as the test
// name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Paste, OwnItemTextTable,
    ::testing::Values(
        Case("Address",
             "https://item.taobao.com/item.htm?spm=a1z10.3-c.w4002-2318.9.5e1b&id="
             "654321987012&ns=1",
             {{"654321987012", ""}}),
        Case("AddressOtherIdsAreNotItems",
             "https://detail.tmall.com/item.htm?skuId=4567890123456&userid=77777777&id="
             "600000000001",
             {{"600000000001", ""}}),
        Case("AddressWithoutId", "https://shop123456789.taobao.com/", {}, {1}),
        Case("BareIdAndTitleAfterTab", "654321987012\t夏季 连衣裙",
             {{"654321987012", "夏季 连衣裙"}}),
        Case("TitleAfterTwoBlanksKeepsItsNumbers", "654321987012  夏季连衣裙 1234567号",
             {{"654321987012", "夏季连衣裙 1234567号"}}),
        Case("OneBlankIsNoTitle", "654321987012 夏季", {{"654321987012", ""}}),
        Case("AddressThenTitle", "https://item.taobao.com/item.htm?id=654321987012\t\t新款 ",
             {{"654321987012", "新款"}}),
        Case("SeveralIdsOneLine", "654321987012, 654321987013;654321987014\t654321987015",
             {{"654321987012", ""},
              {"654321987013", ""},
              {"654321987014", ""},
              {"654321987015", ""}}),
        Case("TitleBelongsToTheLastId", "654321987012 654321987013  围巾",
             {{"654321987012", ""}, {"654321987013", "围巾"}}),
        Case("IdNextToChineseWords", "宝贝654321987012号", {{"654321987012", ""}}),
        Case("Junk", "价格 129.00 元\n12345\n123456789012345678901\nabc1234567\n1234567.5\n\n  \n",
             {}, {1, 2, 3, 4, 5}),
        // The marketplace's ids have 8 to 13 digits.
        Case("EightAndThirteenDigits", "12345678\r\n1234567890123\r\n",
             {{"12345678", ""}, {"1234567890123", ""}}),
        Case("SevenAndFourteenDigitsAreNoIds",
             "1234567\nid=12345\n12345678901234\nhttps://item.taobao.com/item.htm?id=1234567\n", {},
             {1, 2, 3, 4}),
        Case("MobileAddresses",
             "https://a.m.taobao.com/i620000000077.htm?sm=1\n"
             "https://h5.m.taobao.com/awp/core/detail.htm?id=620000000078\n"
             "https://m.intl.taobao.com/detail/detail.html?spm=a2141&id=620000000079\n"
             "https://market.m.taobao.com/app/detail.html?foo=1&id=620000000080\n",
             {{"620000000077", ""},
              {"620000000078", ""},
              {"620000000079", ""},
              {"620000000080", ""}}),
        Case("RepeatsCountOnceAndFillTheTitle",
             "654321987012\nhttps://item.taobao.com/item.htm?id=654321987012  围巾\n"
             "654321987012  别的",
             {{"654321987012", "围巾"}}, {}, 2)),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(OwnItemText, RefusesMoreThanTwoThousandIds) {
    std::string text;
    // Ids 100000000 to 100001999 have nine digits each, so all 2000 are valid and distinct, and
    // exactly 2000 are accepted.
    for (int i = 0; i < 2000; ++i)
        text += std::to_string(100000000 + i) + "\n";
    EXPECT_EQ(ParseOwnItemText(text).items.size(), 2000u);

    // The 2001st id refuses the whole text: no items are kept and the message names the count
    // 2001.
    text += "999999999\n";
    const OwnItemParse parse = ParseOwnItemText(text);
    EXPECT_FALSE(parse.ok);
    EXPECT_TRUE(parse.items.empty());
    EXPECT_NE(parse.message.find("2001"), std::string::npos);
}

TEST(OwnItemText, RefusesATextOverOneMebibyte) {
    std::string text = "654321987012\n";
    text.resize(kMaxOwnItemTextBytes + 1, ' ');
    const OwnItemParse parse = ParseOwnItemText(text);
    EXPECT_FALSE(parse.ok);
    EXPECT_TRUE(parse.items.empty());
    EXPECT_NE(parse.message.find("1 MiB"), std::string::npos);
    text.resize(kMaxOwnItemTextBytes);
    EXPECT_TRUE(ParseOwnItemText(text).ok);
}

// A short link of the app's share text names no item: its line says what to do.
TEST(OwnItemText, AShortLinkSaysToOpenIt) {
    const OwnItemParse parse = ParseOwnItemText(
        "654321987012\n【淘宝】限时特惠 https://m.tb.cn/h.5abcDEF?tk=x 点击链接直接打开\n");
    EXPECT_EQ(parse.items.size(), 1u);
    EXPECT_EQ(parse.shortLinkLines, std::vector<int>{2});
    EXPECT_TRUE(parse.ignoredLines.empty());
    EXPECT_EQ(OwnItemParseSummary(parse),
              "读到1件宝贝；第2行是淘宝短链接，不联网读不出商品ID：请在浏览器里打开它，"
              "把宝贝页面的网址粘贴过来。");
}

TEST(OwnItemText, SummaryNamesIgnoredLinesAndRepeats) {
    const OwnItemParse parse = ParseOwnItemText("654321987012\n你好\n654321987012\n\nabc");
    EXPECT_EQ(OwnItemParseSummary(parse),
              "读到1件宝贝（重复的ID 1次，只计一次）；忽略了没有商品ID的第2、5行。");
}

}  // namespace
}  // namespace dp::tests
