// The completion message of work whose pages and lookup sources ended in the
// given ways: when it is the plain text, when the nothing-collected text,
// and how pages that differ are listed.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "press/WorkOutcome.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

using O = PageOutcome;

PageReport Page(O outcome, int page = 1, int items = 0, uint64_t press = 1,
                const char* keyword = "kw") {
    return {press, keyword, page, outcome, items};
}

TEST(CompletionMessage, PlainTextsOnlyWhenNothingWasBlockedOrChanged) {
    const struct {
        std::vector<PageReport> pages;
        bool itemsFound;
        std::string expected;
    } cases[] = {
        {{Page(O::Normal, 1, 48), Page(O::Normal, 2, 44)}, true, CompletionText()},
        // A short last page beside pages with items is no news.
        {{Page(O::Normal, 1, 48), Page(O::Empty, 2), Page(O::NoResults, 3)},
         true,
         CompletionText()},
        {{Page(O::Empty, 1), Page(O::Empty, 2)}, false, NoItemsText()},
        {{}, false, NoItemsText()},
        {{}, true, CompletionText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages.size());
        EXPECT_EQ(CompletionMessage(c.pages, {}, c.itemsFound), c.expected);
    }
}

TEST(CompletionMessage, OneOutcomeForEveryPageIsItsTitleAndHint) {
    for (O outcome : {O::NoResults, O::MarkupChanged, O::Login, O::Verification, O::Refused}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        const std::string text = CompletionMessage({Page(outcome, 1), Page(outcome, 2)}, {}, false);
        EXPECT_EQ(text, OutcomeTitle(outcome) + "\n" + OutcomeHint(outcome));
    }
}

// What the seller reads for each way a page can fail: its own title and
// advice; only a really empty page suggests another IP address, and a
// network that is down is told to be checked.
TEST(CompletionMessage, EachFailureHasItsOwnTextAndAdvice) {
    const struct {
        O outcome;
        const char* title;
        const char* inHint;
    } cases[] = {
        {O::Empty, "搜索结果为空", "换个IP再试"},
        {O::Malformed, "淘宝的回答无法识别", "代理设置"},
        {O::TimedOut, "淘宝长时间没有应答", "网络太慢"},
        {O::ConnectionFailed, "连接不上淘宝", "请检查网络是否连通"},
        {O::Oversized, "页面大得异常，已放弃", "8 MB"},
        {O::NoResults, "没有找到相关商品", "换个关键词"},
        {O::MarkupChanged, "页面结构已变化", "更新到最新版"},
        {O::Login, "淘宝要求登录", "Cookie"},
        {O::Verification, "淘宝要求验证", "完成验证"},
        {O::Refused, "淘宝拒绝访问", "半小时"},
    };
    std::set<std::string> titles;
    std::set<std::string> hints;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(OutcomeTitle(c.outcome), c.title);
        EXPECT_NE(OutcomeHint(c.outcome).find(c.inHint), std::string::npos);
        EXPECT_EQ(OutcomeHint(c.outcome).find("IP") != std::string::npos, c.outcome == O::Empty);
        titles.insert(OutcomeTitle(c.outcome));
        hints.insert(OutcomeHint(c.outcome));
    }
    EXPECT_EQ(titles.size(), std::size(cases));
    EXPECT_EQ(hints.size(), std::size(cases));
    // Pages that failed alike: the title and the advice; empty ones alone
    // give the nothing-collected text.
    for (O outcome : {O::Malformed, O::TimedOut, O::ConnectionFailed, O::Oversized}) {
        const std::string text = CompletionMessage({Page(outcome, 1), Page(outcome, 2)}, {}, false);
        EXPECT_EQ(text, OutcomeTitle(outcome) + "\n" + OutcomeHint(outcome));
    }
    EXPECT_EQ(CompletionMessage({Page(O::Empty, 1)}, {}, false), NoItemsText());
    // A page that timed out beside one with items is news.
    const std::string mixed =
        CompletionMessage({Page(O::Normal, 1, 48), Page(O::TimedOut, 2)}, {}, true);
    EXPECT_NE(mixed.find("第2页：淘宝长时间没有应答"), std::string::npos) << mixed;
}

TEST(CompletionMessage, ASourceSetAsideAfterItsTimeOutsIsNamed) {
    const std::string text = CompletionMessage(
        {Page(O::Normal, 1, 48)},
        {{LookupSource::ServiceA, O::TimedOut}, {LookupSource::ItemPage, O::TimedOut}}, true);
    EXPECT_NE(text.find("查询服务A：接连三次没有应答，本次采集不再向它查询下架时间。"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("商品页面：接连三次没有应答"), std::string::npos) << text;
    EXPECT_NE(text.find(OutcomeHint(O::TimedOut)), std::string::npos) << text;
}

// A service set aside because its time in the press ran out is said to have
// given nothing in that time, not to have timed out three times.
TEST(CompletionMessage, AServiceWhoseBudgetRanOutIsNamedForIt) {
    const std::string text = CompletionMessage({Page(O::Normal, 1, 48)},
                                               {{LookupSource::ServiceB, O::TimedOut, true}}, true);
    EXPECT_NE(text.find("查询服务B：30 秒内没有给出一个下架时间，本次采集不再向它查询下架时间。"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("接连三次"), std::string::npos) << text;
}

TEST(CompletionMessage, AChangedPageOnTheNewestVersionGivesNoAdviceToUpdate) {
    const std::vector<PageReport> pages = {Page(O::MarkupChanged, 1), Page(O::MarkupChanged, 2)};
    const std::string unknown = CompletionMessage(pages, {}, false);
    EXPECT_NE(unknown.find("请更新到最新版"), std::string::npos);
    const std::string latest = CompletionMessage(pages, {}, false, true);
    EXPECT_EQ(latest, OutcomeTitle(O::MarkupChanged) + "\n" + ChangedPageLatestHint());
    EXPECT_EQ(latest.find("更新到"), std::string::npos);
    EXPECT_NE(latest.find("暂时还读不懂新的页面"), std::string::npos);
    // Other outcomes keep their hints on the newest version.
    EXPECT_EQ(CompletionMessage({Page(O::Login, 1)}, {}, false, true),
              OutcomeTitle(O::Login) + "\n" + OutcomeHint(O::Login));
}

TEST(CompletionMessage, PagesThatDifferAreListedInPressAndPageOrderWithEachHintOnce) {
    // Two presses, reported in the order their jobs ended.
    const std::vector<PageReport> pages = {
        Page(O::Login, 2, 0, 2, "裙"), Page(O::Normal, 1, 48, 1, "abc"),
        Page(O::Login, 1, 0, 2, "裙"), Page(O::Refused, 2, 0, 1, "abc")};
    const std::string expected = std::string(
                                     "数据采集完毕，但有页面没有取到商品：\n"
                                     "“abc”第1页：正常，48 件商品\n"
                                     "“abc”第2页：淘宝拒绝访问\n"
                                     "“裙”第1页：淘宝要求登录\n"
                                     "“裙”第2页：淘宝要求登录\n") +
                                 OutcomeHint(O::Refused) + "\n" + OutcomeHint(O::Login);
    EXPECT_EQ(CompletionMessage(pages, {}, true), expected);
}

TEST(CompletionMessage, ManyPagesAreCutAfterTwelveLines) {
    std::vector<PageReport> pages;
    for (uint64_t press = 1; press <= 10; ++press) {
        pages.push_back(Page(O::Normal, 1, 44, press));
        pages.push_back(Page(O::Refused, 2, 0, press));
    }
    const std::string text = CompletionMessage(pages, {}, true);
    EXPECT_NE(text.find("……另有 8 页"), std::string::npos) << text;
}

TEST(CompletionMessage, BlockedLookupSourcesFollowWithTheirHints) {
    const std::string text = CompletionMessage(
        {Page(O::Normal, 1, 48)},
        {{LookupSource::ServiceA, O::Refused}, {LookupSource::ItemPage, O::Login}}, true);
    EXPECT_EQ(text.rfind(CompletionText() + "\n", 0), 0u) << text;
    EXPECT_NE(text.find("查询服务A：拒绝访问"), std::string::npos) << text;
    EXPECT_NE(text.find("商品页面：要求登录"), std::string::npos) << text;
    EXPECT_NE(text.find(OutcomeHint(O::Login)), std::string::npos) << text;
}

TEST(CompletionMessage, CountsPerOutcomeAndBlockedPages) {
    const WorkOutcomes counts =
        CountOutcomes({Page(O::Login), Page(O::Refused), Page(O::Verification), Page(O::Empty),
                       Page(O::MarkupChanged)},
                      {{LookupSource::ItemPage, O::Login}});
    EXPECT_EQ(counts.BlockedPages(), 3);
    EXPECT_EQ(counts.Pages(O::Empty), 1);
    EXPECT_EQ(counts.Pages(O::MarkupChanged), 1);
    EXPECT_TRUE(counts.AnySourceBlocked());
    EXPECT_EQ(counts.blockedSources[static_cast<size_t>(LookupSource::ItemPage)], 1);
}

}  // namespace
}  // namespace dp::tests
