/*
 * Checks the UTF-8 helpers: the byte length of the character at an offset, where a byte that does
 * not begin a complete sequence counts as one byte; the rewrite that keeps well-formed text and
 * turns each such byte into one question mark; and the width of text in columns.
 */
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include "text/Text.h"

namespace dp::tests {
namespace {

TEST(Utf8, CharacterLengthsAndStrayBytes) {
    const struct {
        std::string text;
        size_t at;
        size_t length;
    } cases[] = {
        {"a", 0, 1},
        {"é", 0, 2},
        {"中", 0, 3},
        {"😀", 0, 4},
        {"中", 1, 1},        // a continuation byte alone
        {"\xE4\xB8", 0, 1},  // cut short
        {"\xE4"
         "a",
         0, 1},
        {"\xFF", 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8CharLength(c.text, c.at), c.length) << c.text << " at " << c.at;
}

TEST(Utf8, WellFormedTextsStayAndStrayBytesBecomeQuestionMarks) {
    EXPECT_EQ(WellFormedUtf8("连衣裙 a😀"), "连衣裙 a😀");
    EXPECT_EQ(WellFormedUtf8("a\xFF"
                             "b\xE4\xB8"),
              "a?b??");
    EXPECT_EQ(WellFormedUtf8("\xC0\xAF"), "??");  // an overlong form
    EXPECT_EQ(WellFormedUtf8(""), "");
}

TEST(Utf8, ColumnsCountAChineseCharacterTwice) {
    EXPECT_EQ(TextColumns("abc"), 3);
    // Three wide characters at two columns each, one space and one letter give 3×2 + 1 + 1 = 8.
    EXPECT_EQ(TextColumns("连衣裙 a"), 8);
    EXPECT_EQ(TextColumns("\xFF"), 1);
    EXPECT_EQ(TextColumns(""), 0);
}

}  // namespace
}  // namespace dp::tests
