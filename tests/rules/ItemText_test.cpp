// Counts in their 万/+ forms, and titles with markup and entities.
#include <gtest/gtest.h>

#include "rules/ItemText.h"
#include "text/Cp936.h"

namespace dp {
namespace {

TEST(ItemText, CountForms) {
    const struct {
        const char* form;
        const char* count;
    } cases[] = {
        {"5人付款", "5"},           {"2000+人付款", "2000"},
        {"1万+人付款", "10000"},    {"1.5万+人收货", "15000"},
        {"12万+人付款", "120000"},  {"0人付款", "0"},
        {"人付款", "人付款"},       {"", ""},
        {"3.25万+人付款", "32000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(CountOfForm(c.form), c.count);
        EXPECT_EQ(CountOfForm(c.form), c.count);
    }
}

TEST(ItemText, PlainTitles) {
    const struct {
        const char* markup;
        const char* text;
    } cases[] = {
        {"<span class=H>连衣裙</span>夏季", "连衣裙夏季"},
        {"A &amp; B &lt;3&gt; &quot;x&quot; &#39;y&apos;", "A & B <3> \"x\" 'y'"},
        {"&#x4E2D;&#25991;&nbsp;!", "中文 !"},
        {"&unknown; & &#xZZ; 1 < 2", "&unknown; & &#xZZ; 1 < 2"},
        {"&#0;", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainText(c.markup), c.text) << c.markup;
}

}  // namespace
}  // namespace dp
