#include "text/Cp936.h"

#include <gtest/gtest.h>

#include "text/Cp936Source.h"

namespace dp::tests {
namespace {

TEST(Cp936, KnownPairsRoundTrip) {
    struct Case {
        const char* utf8;
        const char* gbk;
    };
    const Case cases[] = {
        {"中", "\xD6\xD0"}, {"文", "\xCE\xC4"},
        {"￥", "\xA3\xA4"}, {"信息：", "\xD0\xC5\xCF\xA2\xA3\xBA"},
        {"　", "\xA1\xA1"}, {"ab1", "ab1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToGbkText(c.utf8), c.gbk) << c.utf8;
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.utf8;
    }
}

TEST(Cp936, MissingCharactersAndInvalidBytesBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToGbkText("a😀b"), "a?b");
    EXPECT_EQ(Utf8ToGbkText("a\xFF"
                            "b"),
              "a?b");
    EXPECT_EQ(Utf8ToGbkText("\xE4\xB8"), "??");  // cut-off sequence
    EXPECT_EQ(GbkToUtf8("a\xD6"), "a?");         // lead byte at the end
    EXPECT_EQ(GbkToUtf8("\xFF"), "?");
}

// Only characters GBK has survive the marketplace's encoding.
TEST(Cp936, FitsGbkTellsWhatSurvives) {
    EXPECT_TRUE(FitsGbk("连衣裙 a1　￥"));
    EXPECT_TRUE(FitsGbk(""));
    EXPECT_FALSE(FitsGbk("a😀"));
    EXPECT_FALSE(FitsGbk("ก"));
}

// The system's decoder behind the tables: iconv here, Windows' own code page
// 936 there; both must read these alike. (The user-defined areas, such as
// AAA1, are left out: Windows gives them private-use characters, iconv none.)
TEST(Cp936Source, DecodesOneCharacterOrNothing) {
    const struct {
        std::string bytes;
        char16_t expected;
    } cases[] = {
        {"\x80", u'\u20AC'},      // the euro sign, the one single byte above ASCII
        {"\xA1\xA1", u'\u3000'},  // the ideographic space
        {"\x81\x40", u'\u4E02'},  // the first pair of the code page
        {"\xD6\xD0", u'\u4E2D'},  // 中
        {"\xA3\xA4", u'\uFFE5'},  // ￥
        {"\x81", 0},              // a lead byte alone
        {"\x81\x30", 0},          // a trail byte below the range
        {"ab", 0},                // two characters, not one
        {"", 0},
    };
    Cp936Source source;
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(source.Decode(c.bytes)), static_cast<int>(c.expected))
            << testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace dp::tests
