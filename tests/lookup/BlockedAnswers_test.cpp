// Presses against a marketplace that blocks this client or changed its
// pages: nothing blocked is fetched again, no row without an item is looked
// up, a blocked lookup source is asked once per press, and the completion
// message names what happened with what to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "press/WorkOutcome.h"
#include "support/SimSession.h"
#include "support/TestClock.h"
#include "table/LookupFailure.h"
#include "text/Clock.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

using sim::Answer;
using sim::Endpoint;
using sim::Fault;

// The lookup path of service B, used only to count its requests.
constexpr const char* kServiceBPath = "/stock_oper/4c2f8e1a6b0d93f5e7a1c4b8d2f06e39";

// A runner on the marketplace; the retry pauses pass
// at once and are recorded.
struct BlockedSession : SimSession {
    TestClock clock{TestClock::Mode::Automatic};
    // Three pages per press, which is why the search request counts below are multiples of three.
    BlockedSession() { window->SetChoices(1, 1, 3); }
    void Press(const std::string& keyword) {
        window->SetKeyword(keyword);
        SimSession::Press();
    }
    std::string LastMessage() const {
        const auto messages = window->Messages();
        return messages.empty() ? std::string() : messages.back().text;
    }
    // Only waits of exactly 1000 or 2000 ms count as retry pauses; any other wait on the clock is
    // ignored.
    size_t RetryPauses() const {
        const auto waits = clock.Waits();
        return static_cast<size_t>(std::count_if(waits.begin(), waits.end(), [](auto w) {
            return w == std::chrono::milliseconds(1000) || w == std::chrono::milliseconds(2000);
        }));
    }
    // Total requests over the three lookup sources: service A, service B and the item page.
    size_t LookupRequests() const {
        return Requests("/xjsj/search").size() + Requests(kServiceBPath).size() +
               Requests("/item.htm").size();
    }
};

// rfind starting at position 0 only matches at the start, so this is a prefix check.
bool StartsWith(const std::string& text, const char* utf8) {
    return text.rfind(utf8, 0) == 0;
}
bool Holds(const std::string& text, const char* utf8) {
    return text.find(utf8) != std::string::npos;
}

TEST(BlockedAnswers, EachSearchAnswerIsNamedAndNeverFetchedAgain) {
    const struct {
        Answer answer;
        PageOutcome outcome;
        const char* title;  // the message's first line
        const char* hint;   // a piece of what to do
    } cases[] = {
        {Answer::LoginRedirect, PageOutcome::Login, "淘宝要求登录", "点“登录 Cookie”粘贴"},
        {Answer::Verification, PageOutcome::Verification, "淘宝要求验证", "完成验证"},
        {Answer::Forbidden, PageOutcome::Refused, "淘宝拒绝访问", "请等一段时间"},
        {Answer::TooManyRequests, PageOutcome::Refused, "淘宝拒绝访问", "请等一段时间"},
        {Answer::Unavailable, PageOutcome::Refused, "淘宝拒绝访问", "请等一段时间"},
        {Answer::ChangedMarkup, PageOutcome::MarkupChanged, "页面结构已变化", "更新到最新版"},
        {Answer::NoResults, PageOutcome::NoResults, "没有找到相关商品", "换个关键词"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case gets a fresh session, so request counts, messages and outcomes don't carry
        // over between answers.
        BlockedSession s;
        s.sim.SetAnswer(Endpoint::Search, c.answer);
        s.Press("abc");
        ASSERT_TRUE(s.WaitForCompletion());
        // One request a page, no pause for a second.
        EXPECT_EQ(s.Requests("/search").size(), 3u);
        EXPECT_EQ(s.RetryPauses(), 0u);
        ASSERT_EQ(s.window->Messages().size(), 1u);
        const std::string message = s.LastMessage();
        EXPECT_TRUE(StartsWith(message, c.title)) << message;
        EXPECT_TRUE(Holds(message, c.hint)) << message;
        EXPECT_EQ(s.window->FlagCaption(), "已结束");
        // The rows hold no item, so nothing is looked up.
        EXPECT_EQ(s.window->FeedbackCalls(), std::vector<int>{1});
        EXPECT_EQ(s.LookupRequests(), 0u);
        for (const ItemRow& row : s.table.Snapshot())
            EXPECT_EQ(row, ItemRow{});
        const WorkOutcomes done = s.runner->LastOutcomes();
        EXPECT_EQ(done.Pages(c.outcome), 3);
        // The page count for the outcome is always 3. It counts as blocked only when IsBlocked
        // says so for that outcome.
        EXPECT_EQ(done.BlockedPages(), IsBlocked(c.outcome) ? 3 : 0);
        EXPECT_EQ(s.runner->Progress().pagesBlocked, done.BlockedPages());
    }
}

// Pages that only come back empty are retried: 9 requests and 6 pauses for 3 pages is one first
// try and two retries with pauses per page. Their outcome is Empty, not blocked.
TEST(BlockedAnswers, EmptyPagesKeepTheirRetriesAndTheNothingCollectedText) {
    BlockedSession s;
    s.sim.SetBlocked(true);
    s.Press("abc");
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_EQ(s.Requests("/search").size(), 9u);
    EXPECT_EQ(s.RetryPauses(), 6u);
    EXPECT_EQ(s.LastMessage(), NoItemsText());
    EXPECT_EQ(s.runner->LastOutcomes().Pages(PageOutcome::Empty), 3);
    EXPECT_EQ(s.runner->LastOutcomes().BlockedPages(), 0);
}

TEST(BlockedAnswers, PagesThatDifferAreNamedPageByPage) {
    BlockedSession s;
    // One of the three pages is refused; which one depends on who asks first.
    s.sim.SetAnswer(Endpoint::Search, Answer::Forbidden, 1);
    s.Press("abc");
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_EQ(s.Requests("/search").size(), 3u);
    const std::string message = s.LastMessage();
    EXPECT_TRUE(StartsWith(message, "数据采集完毕，但有页面没有取到商品：")) << message;
    int refused = 0;
    int normal = 0;
    for (int page = 1; page <= 3; ++page) {
        // The message has one line per page beginning with its page number. Each line names either
        // the refusal or a normal result.
        const std::string line = std::string("第") + std::to_string(page) + std::string("页：");
        refused += message.find(line + std::string("淘宝拒绝访问")) != std::string::npos;
        normal += message.find(line + std::string("正常，")) != std::string::npos;
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(normal, 2);
    EXPECT_TRUE(Holds(message, "请等一段时间")) << message;
    const WorkOutcomes done = s.runner->LastOutcomes();
    EXPECT_EQ(done.Pages(PageOutcome::Refused), 1);
    EXPECT_EQ(done.Pages(PageOutcome::Normal), 2);
    // Only rows with an item were looked up.
    int items = 0;
    for (const ItemRow& row : s.table.Snapshot())
        items += row[kColItemId].empty() ? 0 : 1;
    EXPECT_GT(items, 0);
    // Service A gets one request per row holding an item id, and none for the empty reserved rows.
    EXPECT_EQ(s.Requests("/xjsj/search").size(), static_cast<size_t>(items));
}

TEST(BlockedAnswers, OnePressBlockedAndTheNextNotAreToldApart) {
    BlockedSession s;
    s.window->SetChoices(1, 1, 1);
    // Only the keyword "blocked" gets the login redirect, so the first press with "fine" completes
    // normally.
    s.sim.SetKeywordAnswer("blocked", Answer::LoginRedirect);
    s.Press("fine");
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_EQ(s.LastMessage(), CompletionText());
    EXPECT_EQ(s.runner->LastOutcomes().Pages(PageOutcome::Normal), 1);

    s.Press("blocked");
    ASSERT_TRUE(s.WaitForCompletion());
    EXPECT_TRUE(StartsWith(s.LastMessage(), "淘宝要求登录"));
    // The figures are those of the work that completed last.
    const WorkOutcomes done = s.runner->LastOutcomes();
    EXPECT_EQ(done.Pages(PageOutcome::Login), 1);
    EXPECT_EQ(done.Pages(PageOutcome::Normal), 0);
    // One page per press and no retry after a login redirect: two search requests in all.
    EXPECT_EQ(s.Requests("/search").size(), 2u);
}

TEST(BlockedAnswers, BlockedLookupSourceIsAskedOncePerPressNotPerRow) {
    const struct {
        Endpoint endpoint;
        Answer answer;
        LookupSource source;
        const char* path;
        const char* line;  // the message's line on the source
    } cases[] = {
        {Endpoint::ServiceA, Answer::Forbidden, LookupSource::ServiceA, "/xjsj/search",
         "查询服务A：拒绝访问"},
        {Endpoint::ServiceB, Answer::Verification, LookupSource::ServiceB, kServiceBPath,
         "查询服务B：要求验证"},
        {Endpoint::ItemPage, Answer::LoginRedirect, LookupSource::ItemPage, "/item.htm",
         "商品页面：要求登录"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        BlockedSession s;
        s.window->SetChoices(1, 1, 1);
        // Every row reaches the blocked source.
        if (c.source != LookupSource::ServiceA)
            s.sim.SetFault(Endpoint::ServiceA, Fault::NoMarkers);
        if (c.source == LookupSource::ItemPage)
            s.sim.SetFault(Endpoint::ServiceB, Fault::NoMarkers);
        s.sim.SetAnswer(c.endpoint, c.answer);
        s.Press("abc");
        ASSERT_TRUE(s.WaitForCompletion());
        // Although every row reaches the blocked source, it gets a single request during the
        // press.
        EXPECT_EQ(s.Requests(c.path).size(), 1u);
        const std::vector<ItemRow> rows = s.table.Snapshot();
        ASSERT_EQ(rows.size(), 48u);
        for (const ItemRow& row : rows) {
            // Rows end as the failure texts would: the item page's block as
            // an unreachable page, the services' by the next source.
            if (c.source == LookupSource::ItemPage) {
                EXPECT_EQ(row[kColDelist], ConnectionErrorText());
            } else {
                // When a service is blocked, the next source still fills the delist cell, so no
                // row ends with a failure text.
                EXPECT_FALSE(row[kColDelist].empty() || IsLookupFailure(row[kColDelist]));
            }
        }
        const std::string message = s.LastMessage();
        EXPECT_TRUE(Holds(message, c.line)) << message;
        if (c.source == LookupSource::ItemPage) {
            EXPECT_TRUE(Holds(message, "点“登录 Cookie”粘贴")) << message;
        }
        EXPECT_EQ(s.window->FlagCaption(), "已结束");
        const WorkOutcomes done = s.runner->LastOutcomes();
        // blockedSources is indexed by LookupSource. The search pages themselves were not blocked,
        // so no page counts as blocked.
        EXPECT_EQ(done.blockedSources[static_cast<size_t>(c.source)], 1);
        EXPECT_EQ(done.BlockedPages(), 0);
    }
}

TEST(BlockedAnswers, ABlockedSourceIsAskedAgainByTheNextPress) {
    BlockedSession s;
    s.window->SetChoices(1, 1, 1);
    s.sim.SetAnswer(Endpoint::ServiceA, Answer::TooManyRequests);
    s.Press("abc");
    ASSERT_TRUE(s.WaitForCompletion());
    s.Press("xyz");
    ASSERT_TRUE(s.WaitForCompletion());
    // The block is not remembered between presses: service A is asked once by each of the two
    // presses.
    EXPECT_EQ(s.Requests("/xjsj/search").size(), 2u);
}

}  // namespace
}  // namespace dp::tests
