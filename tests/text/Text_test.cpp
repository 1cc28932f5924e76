#include "text/Text.h"

#include <gtest/gtest.h>

#include "text/Cp936.h"

namespace dp::tests {
namespace {

// "啊" is B0 A1 and the ideographic space is A1 A1, so B0 A1 A1 A1 holds the
// bytes A1 A1 twice: once straddling two characters, once as a character.
const std::string kStraddle = "\xB0\xA1\xA1\xA1";

TEST(TextFind, Cases) {
    struct Case {
        std::string text;
        std::string needle;
        int start;
        bool ignoreCase;
        int expected;
    };
    const Case cases[] = {
        {"abcabc", "abc", 0, false, 1},
        {"abcabc", "abc", 2, false, 4},
        {"abcabc", "abc", -3, false, 1},
        {"abcabc", "c", 6, false, 6},
        {"abcabc", "c", 7, false, -1},
        {"abcabc", "ABC", 0, false, -1},
        {"abcabc", "BC", 0, true, 2},
        {"abc", "", 0, false, 1},
        {"abc", "", 3, false, 1},
        {"abc", "", 4, false, -1},
        {"", "", 0, false, -1},
        {"", "a", 0, false, -1},
        {"ab", "abc", 0, false, -1},
        // No match may begin on the second byte of a double-byte character.
        {kStraddle, "\xA1\xA1", 0, false, 3},
        {"\xD6\xD0\xD6\xD0", "\xD0\xD6", 0, false, -1},  // 中中
        {"\x81\x41"
         "A",
         "A", 0, false, 3},  // trail byte 'A' is no letter
        {"\x81\x41", "a", 0, true, -1},
        {"\x81\x61", "\x81\x41", 0, true, -1},  // two different characters
        {"x\x81\x61", "X\x81\x61", 0, true, 1},
        // A start on a trail byte goes on at the next character.
        {"\xD6\xD0"
         "a",
         "a", 2, false, 3},
        {kStraddle, "\xA1", 2, false, 3},
        // A lead byte without a valid trail byte is a character of its own.
        {"\x81"
         "0A",
         "0A", 0, false, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Find(c.text, c.needle, c.start, c.ignoreCase), c.expected)
            << "text=" << c.text << " needle=" << c.needle << " start=" << c.start;
    }
}

TEST(TextFind, ChineseNeedle) {
    const std::string text = Gbk("价格：￥12，已售 5 件");
    EXPECT_EQ(Find(text, Gbk("￥")), 7);
    EXPECT_EQ(Find(text, Gbk("件")), static_cast<int>(text.size()) - 1);
}

TEST(TextCut, LeftRightMid) {
    EXPECT_EQ(Left("abcdef", 2), "ab");
    EXPECT_EQ(Left("abcdef", 10), "abcdef");
    EXPECT_EQ(Left("abcdef", 0), "");
    EXPECT_EQ(Left("abcdef", -1), "");
    EXPECT_EQ(Right("abcdef", 2), "ef");
    EXPECT_EQ(Right("abcdef", 10), "abcdef");
    EXPECT_EQ(Right("abcdef", 0), "");
    EXPECT_EQ(Right("abcdef", -2), "");
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Mid("abcdef", 5, 10), "ef");
    EXPECT_EQ(Mid("abcdef", 6, 1), "f");
    EXPECT_EQ(Mid("abcdef", 7, 1), "");
    EXPECT_EQ(Mid("abcdef", 0, 3), "");
    EXPECT_EQ(Mid("abcdef", -1, 3), "");
    EXPECT_EQ(Mid("abcdef", 2, 0), "");
    EXPECT_EQ(Mid("", 1, 1), "");
}

TEST(TextReplace, Cases) {
    struct Case {
        std::string text;
        std::string search;
        std::string replacement;
        int start;
        std::optional<int> count;
        bool ignoreCase;
        std::string expected;
    };
    const Case cases[] = {
        {"a,b,c", ",", ";", 0, std::nullopt, false, "a;b;c"},
        {"a,b,c", ",", "", 0, std::nullopt, false, "abc"},
        {"aaa", "aa", "b", 0, std::nullopt, false, "ba"},  // left to right, no overlap
        {"abcabc", "b", "X", 3, std::nullopt, false, "abcaXc"},
        {"abcabc", "b", "X", 2, std::nullopt, false, "aXcaXc"},
        {"abcabc", "b", "X", 99, std::nullopt, false, "abcabc"},
        {"bbbb", "b", "X", 0, 2, false, "XXbb"},
        {"bbbb", "b", "X", 2, 2, false, "bXXb"},
        {"bbbb", "b", "X", 0, 0, false, "bbbb"},
        {"aBcAbC", "abc", "-", 0, std::nullopt, false, "aBcAbC"},
        {"aBcAbC", "abc", "-", 0, std::nullopt, true, "--"},
        {"abc", "", "X", 0, std::nullopt, false, "abc"},
        {"", "a", "X", 0, std::nullopt, false, ""},
        {"abc", "b", "bb", 0, std::nullopt, false, "abbc"},  // no rescanning of the replacement
        // Double-byte boundaries: only the real ideographic space is replaced.
        {kStraddle, "\xA1\xA1", "_", 0, std::nullopt, false, "\xB0\xA1_"},
        {"\xD6\xD0\xD6\xD0", "\xD0\xD6", "X", 0, std::nullopt, false, "\xD6\xD0\xD6\xD0"},
        {"\x81\x41"
         "A",
         "a", "x", 0, std::nullopt, true, "\x81\x41x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Replace(c.text, c.search, c.replacement, c.start, c.count, c.ignoreCase),
                  c.expected)
            << "text=" << c.text << " search=" << c.search << " start=" << c.start;
    }
}

TEST(TextSplit, EmptyPieceRules) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(Split("a,b,c"), (Pieces{"a", "b", "c"}));
    EXPECT_EQ(Split("a,,b"), (Pieces{"a", "", "b"}));
    EXPECT_EQ(Split(",a"), (Pieces{"", "a"}));
    EXPECT_EQ(Split("a,"), (Pieces{"a"}));
    EXPECT_EQ(Split("a,,"), (Pieces{"a", ""}));
    EXPECT_EQ(Split(","), (Pieces{""}));
    EXPECT_EQ(Split(""), Pieces{});
    EXPECT_EQ(Split("abc"), (Pieces{"abc"}));
    EXPECT_EQ(Split("Tue Jul 29 08:00:00 UTC+0800 2014", " "),
              (Pieces{"Tue", "Jul", "29", "08:00:00", "UTC+0800", "2014"}));
    EXPECT_EQ(Split("a<>b<>", "<>"), (Pieces{"a", "b"}));
    // A separator is never found across two characters.
    EXPECT_EQ(Split(kStraddle + "x", "\xA1\xA1"), (Pieces{"\xB0\xA1", "x"}));
}

TEST(TextSpaces, TrimAndRemoveAll) {
    const std::string ideographic = "\xA1\xA1";
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim(ideographic + " a" + ideographic + "b " + ideographic), "a" + ideographic + "b");
    EXPECT_EQ(Trim("\ta\r\n"), "\ta\r\n");  // tabs and line breaks are no spaces
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    // B0 A1 then a lone A1: the last two bytes are no ideographic space.
    EXPECT_EQ(Trim("x\xB0\xA1\xA1"), "x\xB0\xA1\xA1");
    EXPECT_EQ(Trim(kStraddle), "\xB0\xA1");
    EXPECT_EQ(RemoveAllSpaces(" a b" + ideographic + "c\t "), "abc\t");
    EXPECT_EQ(RemoveAllSpaces(kStraddle + " "), "\xB0\xA1");
    EXPECT_EQ(RemoveAllSpaces("x\xB0\xA1\xA1"), "x\xB0\xA1\xA1");
}

TEST(TextBytes, CutAtFirstZeroByte) {
    EXPECT_EQ(TextFromBytes(std::string_view("ab\0cd", 5)), "ab");
    EXPECT_EQ(TextFromBytes("abc"), "abc");
    EXPECT_EQ(TextFromBytes(std::string_view("\0x", 2)), "");
    EXPECT_EQ(TextFromBytes(""), "");
}

TEST(TextBytes, APageKeepsEverythingAfterAZeroByte) {
    EXPECT_EQ(PageText(std::string("ab\0cd", 5)), "ab cd");
    EXPECT_EQ(PageText(std::string("\0\0x\0", 4)), "  x ");
    EXPECT_EQ(PageText("\xB0\xA1"), "\xB0\xA1");
    EXPECT_EQ(PageText(""), "");
}

TEST(TextBytes, CharacterStart) {
    EXPECT_TRUE(IsCharacterStart(kStraddle, 0));
    EXPECT_FALSE(IsCharacterStart(kStraddle, 1));
    EXPECT_TRUE(IsCharacterStart(kStraddle, 2));
    EXPECT_FALSE(IsCharacterStart(kStraddle, 3));
    EXPECT_TRUE(IsCharacterStart(kStraddle, 4));
}

}  // namespace
}  // namespace dp::tests
