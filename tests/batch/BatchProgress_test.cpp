// Progress on standard error: a bar on a terminal, plain lines elsewhere.
#include <gtest/gtest.h>

#include <cstdio>

#include "BatchTestSupport.h"
#include "batch/BatchProgress.h"
#include "cli/BatchWords.h"
#include "support/TestClock.h"
#include "text/Clock.h"

namespace dp::tests {
namespace {

using batch::BatchProgress;
using batch::KeywordOutcome;
using dp::KeywordProgress;

// One keyword's road: pages, hand-over, lookups, end.
void Drive(BatchProgress& progress) {
    // As the expected lines read them, Update's fields are: handed over to lookups, items,
    // delisting times, failures, pages asked, pages fetched, rows to look up and rows looked up.
    progress.KeywordStarted(1, 2, "连衣裙", 3);
    progress.Update({false, 40, 0, 0, 3, 1, 0, 0});
    progress.Update({false, 100, 0, 0, 3, 3, 0, 0});
    progress.Update({true, 100, 0, 0, 3, 3, 100, 0});
    progress.Update({true, 100, 25, 1, 3, 3, 100, 26});
    progress.Update({true, 100, 26, 1, 3, 3, 100, 27});
    progress.Update({true, 100, 97, 3, 3, 3, 100, 100});
    KeywordOutcome done;
    done.keyword = "连衣裙";
    done.items = 100;
    done.delistTimes = 97;
    done.failures = 3;
    done.state = batch::KeywordState::Done;
    done.files = {"out/连衣裙-items.csv"};
    progress.KeywordEnded(done);
    // Summary gets one done outcome of 2 planned keywords, so it reports 1 of 2 done.
    progress.Summary({done}, 2, false);
}

TEST(BatchProgress, ElsewhereOnePlainLinePerStep) {
    Capture capture;
    BatchProgress progress(capture.File(), false);
    Drive(progress);
    // The jump from page 1 straight to page 3 still prints a line for page 2. Of the lookup
    // updates at 26, 27 and 100, only 26/100 becomes a line.
    EXPECT_EQ(capture.Text(),
              "[1/2] 连衣裙: collecting 3 pages\n"
              "[1/2] 连衣裙: page 1/3 fetched\n"
              "[1/2] 连衣裙: page 2/3 fetched\n"
              "[1/2] 连衣裙: page 3/3 fetched\n"
              "[1/2] 连衣裙: 100 items on the pages; looking up 100 delisting times\n"
              "[1/2] 连衣裙: looked up 26/100\n"
              "[1/2] 连衣裙: done, 100 items, 97 delisting times, 3 failures\n"
              "[1/2] 连衣裙: wrote out/连衣裙-items.csv\n"
              "Summary: 1 of 2 keywords done, 100 items, 97 delisting times, 3 failures, 0 blocked "
              "pages\n");
}

TEST(BatchProgress, UnderAChineseLocaleEveryLineIsChinese) {
    cli::SetBatchLanguage(cli::Language::Chinese);
    Capture capture;
    BatchProgress progress(capture.File(), false);
    Drive(progress);
    // The language is process-wide, so it is set back before the check; a failing expectation then
    // cannot leave later tests in Chinese.
    cli::SetBatchLanguage(cli::Language::English);
    EXPECT_EQ(capture.Text(),
              "[1/2] 连衣裙：采集 3 页\n"
              "[1/2] 连衣裙：第 1/3 页已取到\n"
              "[1/2] 连衣裙：第 2/3 页已取到\n"
              "[1/2] 连衣裙：第 3/3 页已取到\n"
              "[1/2] 连衣裙：页面上有 100 件商品；查询 100 个下架时间\n"
              "[1/2] 连衣裙：已查询 26/100\n"
              "[1/2] 连衣裙：完成，100 件商品，97 个下架时间，3 个失败\n"
              "[1/2] 连衣裙：已写出 out/连衣裙-items.csv\n"
              "汇总：2 个关键词完成 1 个，100 件商品，97 个下架时间，3 个失败，0 页受阻\n");
}

// Each bar starts with a carriage return and erase-line, so it overwrites the last one. The bar is
// 24 wide: page 1 of 3 fills 8, and 50 of 100 looked up fills 12. Only the ended line closes with
// a newline.
TEST(BatchProgress, OnATerminalABarRedrawnInPlace) {
    SystemTime now = ClockNow();
    ScopedClockOverride clock([&] { return now; });
    Capture capture;
    BatchProgress progress(capture.File(), true);
    progress.KeywordStarted(1, 2, "连衣裙", 3);
    // The 150 ms steps space the first two redraws past the tenth-of-a-second limit.
    now += std::chrono::milliseconds(150);
    progress.Update({false, 48, 0, 0, 3, 1, 0, 0});
    now += std::chrono::milliseconds(150);
    progress.Update({true, 100, 48, 2, 3, 3, 100, 50});
    // A redraw within a tenth of a second of the last one is left out.
    now += std::chrono::milliseconds(99);
    progress.Update({true, 100, 60, 2, 3, 3, 100, 62});
    KeywordOutcome stopped;
    // An outcome with only items set reports as stopped.
    stopped.items = 100;
    progress.KeywordEnded(stopped);
    const std::string text = capture.Text();
    EXPECT_EQ(text,
              "\r\033[K[1/2] 连衣裙 [------------------------] pages 0/3, 0 items"
              "\r\033[K[1/2] 连衣裙 [########----------------] pages 1/3, 48 items"
              "\r\033[K[1/2] 连衣裙 [############------------] 50/100 looked up (100 items, 48 "
              "delisting times, 2 failures)"
              "\r\033[K[1/2] 连衣裙: stopped, 100 items, 0 delisting times, 0 failures\n");
}

// A long keyword is cut to 40 characters in every progress line, counted as
// characters whatever their bytes.
TEST(BatchProgress, ALongKeywordIsCutInTheProgressLines) {
    // Forty copies of a three-byte character sit exactly at the limit, so they stay whole although
    // they take 120 bytes.
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "裙";
    const struct {
        std::string keyword;
        std::string shown;
    } cases[] = {
        {"连衣裙", "连衣裙"},
        {forty, forty},
        {forty + "a", forty + "…"},
        {std::string(1 << 20, 'k'), std::string(40, 'k') + "…"},
    };
    // Past 40 characters the keyword keeps its first 40 and gains an ellipsis. A megabyte of 'k'
    // is cut the same way.
    for (const auto& c : cases)
        EXPECT_EQ(batch::ShownKeyword(c.keyword), c.shown);
    Capture capture;
    batch::BatchProgress progress(capture.File(), false);
    progress.KeywordStarted(1, 1, forty + forty, 1);
    // The 80-character keyword must never show 41 of its characters in the started line.
    EXPECT_EQ(capture.Text().find(forty + "裙"), std::string::npos) << capture.Text();
}

}  // namespace
}  // namespace dp::tests
