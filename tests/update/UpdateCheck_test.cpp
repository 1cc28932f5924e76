/*
 * Drives UpdateCheck against simulated marketplaces and recording windows that show running
 * version "2.5" and answer any message box with a preset result. The check fetches /40.html from
 * the version host, waits 2000 ms on the clock, and then writes the newest-version status part
 * once. Only when the first version paragraph is newer does it ask OK/Cancel, and only on OK does
 * it open the page. One shared TestClock lets all the cases wait together and be released by
 * advancing it. Two more tests cover an empty host, which does nothing, and a cancel during the
 * wait, which leaves the window untouched.
 */
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

#include "net/Endpoints.h"
#include "sim/SimMarketplace.h"
#include "support/TestClock.h"
#include "text/Clock.h"
#include "text/Cp936.h"
#include "update/RecordingWindow.h"

namespace dp::tests {
namespace {

// The running version of these cases; the check compares against whatever
// the window shows.
constexpr char kRunningVersion[] = "2.5";

using namespace std::chrono_literals;

// One row per version page: hasHost says whether versionHost is set, answer is the window's reply,
// part3 is the expected status text, and asked/opened are whether a question was shown and the
// page opened.
struct Case {
    const char* name;
    std::optional<std::string> page;  // UTF-8 body of /40.html
    bool hasHost;
    int answer;
    const char* part3;  // UTF-8
    bool asked;
    bool opened;
};

// All cases run at once, each against its own simulated marketplace, and
// wait their two seconds on one test clock.
TEST(UpdateCheck, OutcomeForEachVersionPage) {
    // "newer by less than 1e-7" shows that 2.50000005 counts as equal to 2.5, since the difference
    // is 5e-8. "newer with words" shows the status keeping the whole text after the marker. Only
    // the first paragraph decides, whatever later ones say.
    const Case cases[] = {
        {"newer, OK", "<html><p>版本：3.5</p></html>", true, kMessageResultOk, "3.5", true, true},
        {"newer, Cancel", "<p>版本：3.5</p>", true, kMessageResultCancel, "3.5", true, false},
        {"newer with words", "<p>版本：3.4 正式版</p>", true, kMessageResultOk, "3.4 正式版", true,
         true},
        {"equal", "<p>版本：2.5</p>", true, kMessageResultOk, "已是最新版", false, false},
        {"older", "<p>版本：2.1</p>", true, kMessageResultOk, "已是最新版", false, false},
        {"newer by less than 1e-7", "<p>版本：2.50000005</p>", true, kMessageResultOk, "已是最新版",
         false, false},
        {"empty paragraph", "<p>版本：</p>", true, kMessageResultOk, "已是最新版", false, false},
        {"no markers", "<html><body>maintenance</body></html>", true, kMessageResultOk,
         "已是最新版", false, false},
        {"first of several counts", "<p>版本：2.0</p><p>版本：9.9</p>", true, kMessageResultOk,
         "已是最新版", false, false},
        {"first of several counts, newer", "<p>版本：3.6</p><p>版本：1.0</p>", true,
         kMessageResultOk, "3.6", true, true},
        {"connection refused", std::nullopt, true, kMessageResultOk, "检查失败", false, false},
    };
    constexpr size_t n = std::size(cases);

    std::vector<std::unique_ptr<sim::SimMarketplace>> sims;
    std::vector<std::shared_ptr<RecordingWindow>> windows;
    std::vector<Endpoints> urlsOf;
    std::vector<std::unique_ptr<CancelToken>> closings;
    for (const Case& c : cases) {
        auto market = std::make_unique<sim::SimMarketplace>();
        ASSERT_TRUE(market->Start()) << c.name;
        if (c.page) {
            market->SetVersionPage(*c.page);
        } else {
            market->SetFault(sim::Endpoint::Version, sim::Fault::Refuse);
        }
        auto window = std::make_shared<RecordingWindow>(kRunningVersion, c.answer);
        Endpoints urls;
        if (c.hasHost)
            urls.versionHost = market->BaseUrl();
        urlsOf.push_back(urls);
        closings.push_back(std::make_unique<CancelToken>());
        windows.push_back(window);
        sims.push_back(std::move(market));
    }

    // The clock exists before the threads start, so each UpdateCheck waits on it rather than on
    // real time.
    TestClock clock;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < n; ++i)
        threads.emplace_back(
            [&, i] { UpdateCheck(urlsOf[i].versionHost, *windows[i], *closings[i]); });
    // Nothing shows for the first two seconds, however fast the page came.
    ASSERT_TRUE(clock.WaitForPendingWaits(n));
    // At 1999 ms no status is written yet; the next 1 ms reaches 2000 ms and releases every wait.
    clock.Advance(1999ms);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_TRUE(windows[i]->StatusWrites().empty()) << cases[i].name;
    }
    clock.Advance(1ms);
    for (std::thread& t : threads)
        t.join();
    // Each check asked for exactly one 2000 ms wait.
    EXPECT_EQ(clock.Waits(), std::vector<std::chrono::milliseconds>(n, 2000ms));

    for (size_t i = 0; i < n; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto writes = windows[i]->StatusWrites();
        // Every outcome, including a failed fetch, ends in exactly one write to the newest-version
        // part.
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].part, kStatusNewestVersion);
        EXPECT_EQ(writes[0].text, c.part3);

        const auto messages = windows[i]->Messages();
        ASSERT_EQ(messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(messages[0].text, "最新版已发布，是否更新");
            EXPECT_EQ(messages[0].title, "更新提示");
            EXPECT_EQ(messages[0].buttons, kMessageOkCancelQuestion);
        }
        const auto opened = windows[i]->Opened();
        ASSERT_EQ(opened.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            // OK opens the version page itself, host plus "/40.html".
            EXPECT_EQ(opened[0], sims[i]->BaseUrl() + "/40.html");
        }

        // Once per start: one request for the page.
        int pageRequests = 0;
        for (const sim::RequestRecord& r : sims[i]->RequestLog()) {
            if (r.path == "/40.html") {
                ++pageRequests;
            }
        }
        // One fetch per check, with no retry.
        if (c.page) {
            EXPECT_EQ(pageRequests, 1);
        }
        if (!c.hasHost) {
            EXPECT_EQ(pageRequests, 0);
        }
    }
}

TEST(UpdateCheck, WithoutAVersionHostNothingIsCheckedOrShown) {
    auto window = std::make_shared<RecordingWindow>(kRunningVersion, kMessageResultOk);
    CancelToken closing;
    TestClock clock;
    // An empty host returns before any wait is registered on the clock.
    UpdateCheck("", *window, closing);  // returns at once: no wait on the clock
    EXPECT_TRUE(clock.Waits().empty());
    EXPECT_TRUE(window->StatusWrites().empty());
    EXPECT_TRUE(window->Messages().empty());
    EXPECT_TRUE(window->Opened().empty());
}

TEST(UpdateCheck, ClosingDuringTheWaitEndsTheCheckWithoutTouchingTheWindow) {
    sim::SimMarketplace market;
    ASSERT_TRUE(market.Start());
    market.SetVersionPage("<p>版本：9.0</p>");
    auto window = std::make_shared<RecordingWindow>(kRunningVersion, kMessageResultOk);
    Endpoints urls;
    urls.versionHost = market.BaseUrl();
    CancelToken closing;

    TestClock clock;
    const SystemTime start = clock.Now();
    std::thread check([&] { UpdateCheck(urls.versionHost, *window, closing); });
    // Close once the page has been fetched and the wait has begun.
    ASSERT_TRUE(clock.WaitForPendingWaits(1));
    // The single logged request is the page, fetched before the wait began.
    EXPECT_EQ(market.RequestLog().size(), 1u);
    closing.Cancel();
    // The close, not the clock, ends the wait.
    check.join();
    // The clock never moved, so the cancel is what ended the wait.
    EXPECT_EQ(clock.Now(), start);

    EXPECT_TRUE(window->StatusWrites().empty());
    EXPECT_TRUE(window->Messages().empty());
    EXPECT_TRUE(window->Opened().empty());
    // Even the window's status was never read after the cancel.
    EXPECT_EQ(window->StatusReads(), 0);
}

}  // namespace
}  // namespace dp::tests
