/*
 * Checks the UTF-8-aware text helpers: Find, Left, Right, Mid, Replace, Split, Trim,
 * RemoveAllSpaces and the byte helpers. Find's positions are 1-based byte offsets, and -1 means no
 * match. A match, a split or a replacement may begin only where a character starts, so bytes
 * inside a multi-byte character never match. A byte that cannot belong to a character counts as a
 * character of its own. kStraddle holds the same two bytes once inside a character and once
 * outside, which tests that rule directly.
 */
#include "text/Text.h"

#include <gtest/gtest.h>

namespace dp::tests {
namespace {

// "中" is E4 B8 AD; two stray continuation bytes after it are characters of
// their own, so the text holds the bytes B8 AD twice: once inside a
// character, once as characters.
const std::string kStraddle = "\xE4\xB8\xAD\xB8\xAD";

TEST(TextFind, Cases) {
    struct Case {
        std::string text;
        std::string needle;
        int start;
        bool ignoreCase;
        int expected;
    };
    // A start below 1 reads as 1, and a start past the last byte gives -1. An empty needle returns
    // 1 when the start lies within the text (even at start 3), and -1 in empty text. Case folding
    // applies only when ignoreCase is set.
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
        // No match may begin inside a character.
        {kStraddle, "\xB8\xAD", 0, false, 4},
        {"中中", "\xAD\xE4", 0, false, -1},
        {"中A", "A", 0, false, 4},
        {"中", "a", 0, true, -1},
        {"x中", "X中", 0, true, 1},
        // A start inside a character goes on at the next character.
        {"中a", "a", 2, false, 4},
        {kStraddle, "\xB8", 2, false, 4},
        // A lead byte without its continuation bytes is a character of its own.
        {"\xE4"
         "0A",
         "0A", 0, false, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Find(c.text, c.needle, c.start, c.ignoreCase), c.expected)
            << "text=" << c.text << " needle=" << c.needle << " start=" << c.start;
    }
}

TEST(TextFind, ChineseNeedle) {
    const std::string text = "价格：￥12，已售 5 件";
    // "价格：" is three 3-byte characters (9 bytes), so "￥" begins at byte 10. "件" is the last 3-byte
    // character, so it begins at size - 2.
    EXPECT_EQ(Find(text, "￥"), 10);
    EXPECT_EQ(Find(text, "件"), static_cast<int>(text.size()) - 2);
}

TEST(TextCut, LeftRightMid) {
    // A count past the length gives the whole text, and a count of zero or less gives nothing. Mid
    // is 1-based: start 0 or below, a start past the end, or length 0 gives "", and a run past the
    // end is cut at the end.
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
        // Character boundaries: only bytes that are characters are replaced.
        {kStraddle, "\xB8\xAD", "_", 0, std::nullopt, false, "中_"},
        {"中中", "\xAD\xE4", "X", 0, std::nullopt, false, "中中"},
        {"中A", "a", "x", 0, std::nullopt, true, "中x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Replace(c.text, c.search, c.replacement, c.start, c.count, c.ignoreCase),
                  c.expected)
            << "text=" << c.text << " search=" << c.search << " start=" << c.start;
    }
}

TEST(TextSplit, EmptyPieceRules) {
    using Pieces = std::vector<std::string>;
    // The default separator is ",". A single trailing separator adds no empty piece, but a second
    // one does ("a,," gives "a" and ""). "," alone gives one empty piece, and "" gives none.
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
    EXPECT_EQ(Split(kStraddle + "x", "\xB8\xAD"), (Pieces{"中", "x"}));
}

TEST(TextSpaces, TrimAndRemoveAll) {
    const std::string ideographic = "　";
    // Only the ASCII space and the ideographic space (E3 80 80) are trimmed, from both ends. A
    // cut-short E3 80 is no space, and kStraddle's stray trailing bytes are not taken as part of
    // the space after them.
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim(ideographic + " a" + ideographic + "b " + ideographic), "a" + ideographic + "b");
    EXPECT_EQ(Trim("\ta\r\n"), "\ta\r\n");  // tabs and line breaks are no spaces
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    // An ideographic space cut short is no space.
    EXPECT_EQ(Trim("x\xE3\x80"), "x\xE3\x80");
    EXPECT_EQ(Trim(ideographic + kStraddle + ideographic), kStraddle);
    // Spaces go from everywhere in the text, but the tab is kept.
    EXPECT_EQ(RemoveAllSpaces(" a b" + ideographic + "c\t "), "abc\t");
    EXPECT_EQ(RemoveAllSpaces(kStraddle + " "), kStraddle);
    EXPECT_EQ(RemoveAllSpaces("x\xE3\x80"), "x\xE3\x80");
}

TEST(TextBytes, CutAtFirstZeroByte) {
    // The string_view with an explicit length keeps the embedded zero byte, so the cut is the
    // function's own.
    EXPECT_EQ(TextFromBytes(std::string_view("ab\0cd", 5)), "ab");
    EXPECT_EQ(TextFromBytes("abc"), "abc");
    EXPECT_EQ(TextFromBytes(std::string_view("\0x", 2)), "");
    EXPECT_EQ(TextFromBytes(""), "");
}

TEST(TextBytes, APageKeepsEverythingAfterAZeroByte) {
    // Each zero byte becomes a space. Other bytes, even those that are not valid UTF-8, pass
    // through unchanged.
    EXPECT_EQ(PageText(std::string("ab\0cd", 5)), "ab cd");
    EXPECT_EQ(PageText(std::string("\0\0x\0", 4)), "  x ");
    EXPECT_EQ(PageText("\xB0\xA1"), "\xB0\xA1");
    EXPECT_EQ(PageText(""), "");
}

TEST(TextBytes, CharacterStart) {
    // The index here is 0-based. Bytes 1 and 2 lie inside 中, the stray bytes 3 and 4 each start a
    // character, and the end of the text at 5 also counts as a start.
    EXPECT_TRUE(IsCharacterStart(kStraddle, 0));
    EXPECT_FALSE(IsCharacterStart(kStraddle, 1));
    EXPECT_FALSE(IsCharacterStart(kStraddle, 2));
    EXPECT_TRUE(IsCharacterStart(kStraddle, 3));
    EXPECT_TRUE(IsCharacterStart(kStraddle, 4));
    EXPECT_TRUE(IsCharacterStart(kStraddle, 5));
}

}  // namespace
}  // namespace dp::tests
