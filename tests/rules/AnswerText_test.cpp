#include "rules/AnswerText.h"

#include <gtest/gtest.h>

#include "text/Cp936.h"

namespace dp::tests {
namespace {

const std::string kTitle = "<title>连衣裙</title>";

std::string Page(const std::string& meta) {
    return "<html><head>" + meta + kTitle + "</head></html>";
}

// The answer's own word on its charset decides; the rule's stands for an
// answer that says nothing.
TEST(AnswerText, DecodesByTheCharsetTheAnswerNames) {
    const std::string gbkHeader = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=GBK\r\n\r\n";
    const std::string utf8Header =
        "HTTP/1.1 200 OK\r\ncontent-type: text/html;charset=utf-8\r\n\r\n";
    const struct {
        const char* name;
        std::string bytes;
        std::string headers;
        KeywordCharset rule;
    } cases[] = {
        {"GBK header", Utf8ToGbkText(Page("")), gbkHeader, KeywordCharset::Utf8},
        {"UTF-8 header over a GBK rule", Page(""), utf8Header, KeywordCharset::Gbk},
        {"GBK meta", Utf8ToGbkText(Page("<meta charset=\"gbk\" />")), "", KeywordCharset::Utf8},
        {"gb2312 meta",
         Utf8ToGbkText(
             Page("<META http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">")),
         "", KeywordCharset::Utf8},
        {"UTF-8 meta over a GBK rule", Page("<meta charset=\"utf-8\">"), "", KeywordCharset::Gbk},
        {"nothing said, GBK rule", Utf8ToGbkText(Page("")), "", KeywordCharset::Gbk},
        {"nothing said, UTF-8 rule", Page(""), "", KeywordCharset::Utf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(AnswerText(c.bytes, c.headers, c.rule).find(kTitle), std::string::npos);
    }
}

TEST(AnswerText, ZeroBytesAreBlanksAndBrokenUtf8IsQuestionMarks) {
    EXPECT_EQ(AnswerText(std::string("a\0b\xFF", 4), "", KeywordCharset::Utf8), "a b?");
    EXPECT_EQ(AnswerText(std::string("a\0\xD6\xD0", 4), "", KeywordCharset::Gbk), "a 中");
}

}  // namespace
}  // namespace dp::tests
