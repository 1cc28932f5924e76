/*
 * PercentEncode writes every byte as % and two uppercase hex digits, letters, digits, a NUL and
 * high bytes included; the Chinese keyword is encoded from its GBK bytes.
 */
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
        {Utf8ToGbkText("连衣裙"), "%C1%AC%D2%C2%C8%B9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PercentEncode(c.text), c.expected) << c.expected;
    }
}

}  // namespace
}  // namespace dp::tests
