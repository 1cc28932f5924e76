#include "collect/KeywordEncoding.h"

#include <gtest/gtest.h>

#include "text/Cp936.h"

namespace dp::tests {
namespace {

TEST(PercentEncode, EveryByteIsEncoded) {
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {" ", "%20"},
        {"\n", "%0A"},
        {"ab 1", "%61%62%20%31"},
        {"\xD0\xAC", "%D0%AC"},
        {"a%b&c=d", "%61%25%62%26%63%3D%64"},
        {"+", "%2B"},
        {std::string("\0\xFF", 2), "%00%FF"},
        {Gbk("连衣裙"), "%C1%AC%D2%C2%C8%B9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PercentEncode(c.text), c.expected) << c.expected;
    }
}

TEST(Utf8ToGbk, Conversions) {
    EXPECT_EQ(Utf8ToGbk("plain ASCII <p>1.0</p>"), "plain ASCII <p>1.0</p>");
    EXPECT_EQ(Utf8ToGbk("版本：3.31"),
              "\xB0\xE6\xB1\xBE\xA3\xBA"
              "3.31");
    EXPECT_EQ(Utf8ToGbk(std::string("ab\0cd", 5)), "ab");  // cut at the first zero byte
    EXPECT_EQ(Utf8ToGbk("a😀b"), "a?b");                    // GBK has no such character
    EXPECT_EQ(Utf8ToGbk("a\xC3(b"), "a?(b");               // invalid UTF-8
    EXPECT_EQ(Utf8ToGbk(""), "");
}

}  // namespace
}  // namespace dp::tests
