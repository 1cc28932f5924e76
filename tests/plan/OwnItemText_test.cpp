// Reading the seller's pasted ids and addresses: which texts are ids, titles,
// repeats, ignored lines and the limits.
#include "plan/OwnItemText.h"

#include <gtest/gtest.h>

#include "text/Cp936.h"

namespace dp::tests {
namespace {

struct ParseCase {
    const char* name;
    const char* utf8;
    std::vector<std::pair<std::string, std::string>> items;  // id, title (UTF-8)
    std::vector<int> ignored;
    int repeats = 0;
};

ParseCase Case(const char* name, const char* utf8,
               std::vector<std::pair<std::string, std::string>> items,
               std::vector<int> ignored = {}, int repeats = 0) {
    return {name, utf8, std::move(items), std::move(ignored), repeats};
}

class OwnItemTextTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(OwnItemTextTable, ReadsIdsAndTitles) {
    const ParseCase& c = GetParam();
    const OwnItemParse parse = ParseOwnItemText(Gbk(c.utf8));
    ASSERT_TRUE(parse.ok) << parse.message;
    std::vector<std::pair<std::string, std::string>> items;
    for (const OwnItemEntry& e : parse.items)
        items.emplace_back(e.itemId, GbkToUtf8(e.title));
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(parse.ignoredLines, c.ignored);
    EXPECT_EQ(parse.repeats, c.repeats);
}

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
        Case("SixAndTwentyDigits", "123456\r\n12345678901234567890\r\n",
             {{"123456", ""}, {"12345678901234567890", ""}}),
        Case("RepeatsCountOnceAndFillTheTitle",
             "654321987012\nhttps://item.taobao.com/item.htm?id=654321987012  围巾\n"
             "654321987012  别的",
             {{"654321987012", "围巾"}}, {}, 2)),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(OwnItemText, RefusesMoreThanTwoThousandIds) {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += std::to_string(100000000 + i) + "\n";
    EXPECT_EQ(ParseOwnItemText(text).items.size(), 2000u);

    text += "999999999\n";
    const OwnItemParse parse = ParseOwnItemText(text);
    EXPECT_FALSE(parse.ok);
    EXPECT_TRUE(parse.items.empty());
    EXPECT_NE(GbkToUtf8(parse.message).find("2001"), std::string::npos);
}

TEST(OwnItemText, RefusesATextOverOneMebibyte) {
    std::string text = "654321987012\n";
    text.resize(kMaxOwnItemTextBytes + 1, ' ');
    const OwnItemParse parse = ParseOwnItemText(text);
    EXPECT_FALSE(parse.ok);
    EXPECT_TRUE(parse.items.empty());
    EXPECT_NE(GbkToUtf8(parse.message).find("1 MiB"), std::string::npos);
    text.resize(kMaxOwnItemTextBytes);
    EXPECT_TRUE(ParseOwnItemText(text).ok);
}

TEST(OwnItemText, SummaryNamesIgnoredLinesAndRepeats) {
    const OwnItemParse parse = ParseOwnItemText(Gbk("654321987012\n你好\n654321987012\n\nabc"));
    EXPECT_EQ(GbkToUtf8(OwnItemParseSummary(parse)),
              "读到1件宝贝（重复的ID 1次，只计一次）；忽略了没有商品ID的第2、5行。");
}

}  // namespace
}  // namespace dp::tests
