/*
 * Checks ParseCookieText, which takes pasted UTF-8 text, drops a byte order mark, blanks around
 * it, trailing line breaks and a "Cookie:" label in any letter case, and returns the GBK cookie,
 * or an empty cookie with the reason it was refused.
 */
#include "net/CookieText.h"

#include <gtest/gtest.h>

#include "text/Cp936.h"

namespace dp::tests {
namespace {

TEST(CookieText, OneLineOfHeaderTextIsTakenAndAnythingElseRefusedWithItsReason) {
    const struct {
        std::string utf8;
        std::string cookie;  // GBK
        CookieRefusal refusal;
    } cases[] = {
        {"a=1; b=2", "a=1; b=2", CookieRefusal::None},
        {"a=1; b=2\n", "a=1; b=2", CookieRefusal::None},
        {"\xEF\xBB\xBF  a=1; b=2 \r\n\r\n", "a=1; b=2", CookieRefusal::None},
        {"Cookie: a=1", "a=1", CookieRefusal::None},
        {"COOKIE:\ta=1", "a=1", CookieRefusal::None},
        {"a=\t1", "a=\t1", CookieRefusal::None},
        {"tracknick=小店", "tracknick=小店", CookieRefusal::None},
        {"", "", CookieRefusal::Empty},
        {" \r\n", "", CookieRefusal::Empty},
        {"Cookie:  ", "", CookieRefusal::Empty},
        {"a=1\nb=2", "", CookieRefusal::LineBreak},
        {"a=1\rb=2", "", CookieRefusal::LineBreak},
        {"a=1\r\nCookie: b=2", "", CookieRefusal::LineBreak},
        {std::string("a=1\0b=2", 7), "", CookieRefusal::Nul},
        {"a=1\x1b[2J", "", CookieRefusal::ControlCharacter},
        {"a=1\x7f", "", CookieRefusal::ControlCharacter},
        {"a=\xC3", "", CookieRefusal::NotUtf8},
        {"a=\xF0\x9F\x98\x80", "a=\xF0\x9F\x98\x80", CookieRefusal::None},
        {"a=" + std::string(kMaxCookieBytes, 'x'), "", CookieRefusal::TooLong},
    };
    // A tab inside the value and a four-byte character are kept; a line break anywhere but at the
    // end, a NUL or another control byte, broken UTF-8, or "a=" plus kMaxCookieBytes bytes each
    // refuse the whole text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8.substr(0, 40));
        const CookieText text = ParseCookieText(c.utf8);
        EXPECT_EQ(text.refusal, c.refusal);
        EXPECT_EQ(text.cookie, c.cookie);
    }
}

}  // namespace
}  // namespace dp::tests
