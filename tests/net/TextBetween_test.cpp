#include "net/TextBetween.h"

#include "text/Cp936.h"

#include <gtest/gtest.h>

namespace dp::tests {
namespace {

struct BetweenCase {
    std::string text;
    std::string left;
    std::string right;
    int start;
    bool ignoreCase;
    std::string expected;
};

TEST(TextBetweenTest, CutsBetweenFirstLeftAndNextRightMarker) {
    const std::string quote = "#引号";
    const BetweenCase cases[] = {
        {"xx<b>1</b>yy", "<b>", "</b>", 0, false, "1"},
        {"xx<b>1</b>yy", "<b>", "</i>", 0, false, ""},
        {"xx<b>1</b>yy", "<i>", "</b>", 0, false, ""},
        {"a=1;b=2", "a=", ";", 0, false, "1"},
        {"<b></b>", "<b>", "</b>", 0, false, ""},
        // the first right marker after the left one, not before it
        {";a=1;b=2;", "a=", ";", 0, false, "1"},
        {"<b>1</b><b>2</b>", "<b>", "</b>", 2, false, "2"},
        {"<b>1</b><b>2</b>", "<b>", "</b>", -3, false, "1"},
        {"<b>1</b>", "<b>", "</b>", 99, false, ""},
        {"<B>1</b>", "<b>", "</B>", 0, true, "1"},
        {"<B>1</b>", "<b>", "</b>", 0, false, ""},
        // a left marker at the very end leaves nothing to search
        {"abc<b>", "<b>", "x", 0, false, ""},
        {"<div class=\"x\">v</div>", "class=" + quote + "x" + quote + ">", "<", 0, false, "v"},
        // "#引号" is matched exactly; other texts stay as they are
        {"#x#", "#", "#", 0, false, "x"},
    };
    for (const BetweenCase& c : cases) {
        EXPECT_EQ(TextBetween(c.text, c.left, c.right, c.start, c.ignoreCase), c.expected)
            << c.text << " | " << c.left << " | " << c.right << " | " << c.start;
    }
}

TEST(TextBetweenTest, NeverMatchesOnTheSecondByteOfACharacter) {
    // "癰" is B0 62: its second byte is an ASCII "b" that must not count as a marker.
    EXPECT_EQ(TextBetween("癰1x", "b", "x"), "");
    EXPECT_EQ(TextBetween("癰1xb2x", "b", "x"), "2");
    EXPECT_EQ(TextBetween("价格：39元", "价格：", "元"), "39");
}

}  // namespace
}  // namespace dp::tests
