// Presses of the collect button against the simulated marketplace with
// faults switched on at random from a fixed seed, header clicks and clears
// while the work runs. Checks that every press ends, that no row ever mixes
// two items, that threads come back down after each collection and that
// memory does not grow with the number of presses. Prints FIGURE lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "collect/CollectJob.h"
#include "collect/SearchPageCollector.h"
#include "listops/ColumnSort.h"
#include "lookup/LookupDispatch.h"
#include "net/WebRequest.h"
#include "reliability/GroundTruth.h"
#include "reliability/ProcessFigures.h"
#include "support/SimSession.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

using namespace std::chrono_literals;
using sim::Endpoint;
using sim::Fault;

constexpr uint32_t kSeed = 20261212;
// Sanitizer builds run each request many times slower; they soak fewer
// presses so that CI stays inside its budget.
constexpr int kPresses = kSanitizerBuild ? 10 : 30;
constexpr int kMemoryCheckpoint = kSanitizerBuild ? 4 : 10;

// The time-outs and retries of the tool, in seconds, as the bound of a press
// is derived from them.
constexpr double kPageRetryPauses = 1.0 + 2.0;  // an empty page is fetched twice more
constexpr double kServiceT = 10.0;              // each lookup service, per phase
constexpr int kServiceAttempts = 2;             // service A is asked twice
// Everything else the sim answers at once; this covers the work itself.
constexpr double kSlack = kSanitizerBuild ? 120.0 : 30.0;

// What one press meets.
struct Plan {
    std::string keyword;
    int source = 1, sort = 1, pages = 1;
    bool blocked = false;
    Fault serviceA = Fault::None, serviceB = Fault::None, itemPage = Fault::None,
          search = Fault::None;
    int searchLatencyMs = 0;
    bool silentItem = false;  // one item's service A answers nothing, twice
    bool clearWhileRunning = false;
    bool clicksWhileRunning = false;
    bool secondPressAtOnce = false;

    // The longest the press may take: the retry pauses of empty pages, the
    // time-outs of the silent service (each attempt ends after one phase
    // without a byte), the answer latency of each fetch, and the work.
    double BoundSeconds() const {
        double bound = kSlack + 3 * searchLatencyMs / 1000.0;
        if (blocked || search != Fault::None)
            bound += kPageRetryPauses;
        if (silentItem)
            bound += kServiceAttempts * kServiceT;
        return secondPressAtOnce ? 2 * bound : bound;
    }
    std::string Describe() const {
        auto fault = [](Fault f) -> const char* {
            switch (f) {
                case Fault::None:
                    return "ok";
                case Fault::Refuse:
                    return "refuse";
                case Fault::CloseMidAnswer:
                    return "cut";
                case Fault::EmptyBody:
                    return "empty";
                case Fault::NotFound:
                    return "404";
                case Fault::Silent:
                    return "silent";
                case Fault::Trickle:
                    return "trickle";
                case Fault::SteadyTrickle:
                    return "steady";
                case Fault::SteadyTrickleChunked:
                    return "chunked";
                case Fault::Oversized:
                    return "oversized";
                case Fault::NoMarkers:
                    return "nomark";
                case Fault::NoStamp:
                    return "nostamp";
            }
            return "?";
        };
        char text[256];
        std::snprintf(text, sizeof text,
                      "src %d sort %d pages %d%s search %s A %s B %s item %s lat %d%s%s%s%s",
                      source, sort, pages, blocked ? " BLOCKED" : "", fault(search),
                      fault(serviceA), fault(serviceB), fault(itemPage), searchLatencyMs,
                      silentItem ? " SILENT-A" : "", clearWhileRunning ? " clear" : "",
                      clicksWhileRunning ? " clicks" : "", secondPressAtOnce ? " x2" : "");
        return text;
    }
};

const std::vector<std::string>& Keywords() {
    static const std::vector<std::string> keywords = {"连衣裙", "男装", "手机壳", "零食"};
    return keywords;
}

Plan Draw(std::mt19937& rng, int n) {
    const std::vector<std::string>& keywords = Keywords();
    auto chance = [&](double p) { return std::uniform_real_distribution<>(0, 1)(rng) < p; };
    auto pick = [&](std::initializer_list<Fault> faults) {
        return faults.begin()[std::uniform_int_distribution<size_t>(0, faults.size() - 1)(rng)];
    };
    Plan p;
    p.keyword = keywords[rng() % keywords.size()];
    p.source = 1 + static_cast<int>(rng() % 2);
    p.sort = 1 + static_cast<int>(rng() % 2);
    p.pages = 1 + static_cast<int>(rng() % 3);
    p.blocked = chance(0.12);
    if (chance(0.1))
        p.search = pick({Fault::CloseMidAnswer, Fault::EmptyBody, Fault::Refuse});
    p.serviceA = pick({Fault::None, Fault::None, Fault::Refuse, Fault::NoMarkers, Fault::EmptyBody,
                       Fault::CloseMidAnswer, Fault::NotFound});
    p.serviceB = pick({Fault::None, Fault::None, Fault::Refuse, Fault::NoMarkers, Fault::NotFound});
    p.itemPage = pick(
        {Fault::None, Fault::None, Fault::None, Fault::NoStamp, Fault::Refuse, Fault::NotFound});
    p.searchLatencyMs = static_cast<int>(rng() % 3) * 150;
    p.clearWhileRunning = chance(0.15);
    // Time-outs are rare: two presses of the thirty (one of ten), whose pages
    // arrive so that the silent item is looked up.
    p.silentItem = n == 7 || n == 21;
    if (p.silentItem) {
        p.blocked = false;
        p.search = Fault::None;
        p.clearWhileRunning = false;
    }
    p.clicksWhileRunning = chance(0.6);
    p.secondPressAtOnce = chance(0.15);
    return p;
}

void Apply(sim::SimMarketplace& sim, const Plan& p) {
    sim.ClearFaults();
    sim.SetBlocked(p.blocked);
    sim.SetFault(Endpoint::Search, p.search);
    sim.SetFault(Endpoint::ServiceA, p.serviceA);
    sim.SetFault(Endpoint::ServiceB, p.serviceB);
    sim.SetFault(Endpoint::ItemPage, p.itemPage);
    sim.SetLatencyMs(Endpoint::Search, p.searchLatencyMs);
    sim.SetLatencyMs(Endpoint::ServiceA, 0);
    if (p.silentItem) {
        const auto items = sim.SearchItems(p.keyword, p.source, p.sort, 0);
        if (items.size() > 3)
            sim.SetItemFault(items[3].id, Endpoint::ServiceA, Fault::Silent);
    }
}

TEST(Soak, PressesUnderRandomFaultsEndCleanlyWithoutMixingRows) {
    SimSession s;
    ItemTable& table = s.table;
    ColumnSorter sorter;
    std::mt19937 rng(kSeed);
    // The clicks draw from their own stream: how many fall in a press
    // depends on timing, and the plans must not.
    std::mt19937 clickRng(kSeed + 1);
    static const std::string finished = "已结束";

    // The marketplace renders each search page once and keeps it; fetch
    // every page the soak can ask for now, so that its memory is all there
    // before the tool's is measured.
    for (const std::string& keyword : Keywords()) {
        for (int code = 0; code < 12; ++code) {
            const CollectJob job{1 + code % 2, 1 + code / 2 % 2, 1 + code / 4, 0, keyword};
            ASSERT_FALSE(WebRequest(SearchAddress(s.sim.BaseUrl(), job)).empty());
        }
    }
    rng.seed(kSeed);

    const int threadsAtStart = ThreadCount();
    const long rssAtStart = RssKiB();
    // After a collection the current lookup pool keeps its ten workers and
    // its manager; everything else has ended.
    const int threadBound = threadsAtStart + 11 + 2;
    double worstSeconds = 0;
    double worstShare = 0;  // of the press's bound
    int maxThreadsAfter = 0;
    long rssAtCheckpoint = 0;
    int presses = 0;
    int rowsChecked = 0;

    for (int n = 0; presses < kPresses; ++n) {
        const Plan plan = Draw(rng, n);
        Apply(s.sim, plan);
        s.window->SetKeyword(plan.keyword);
        s.window->SetChoices(plan.source, plan.sort, plan.pages);

        const auto start = std::chrono::steady_clock::now();
        s.Press();
        ++presses;
        if (plan.secondPressAtOnce && presses < kPresses) {
            s.window->SetChoices(plan.source == 1 ? 2 : 1, plan.sort, 1 + plan.pages % 3);
            s.Press();
            ++presses;
        }
        const double bound = plan.BoundSeconds();
        bool cleared = false;
        int clicks = 0;
        const auto done = [&] {
            return !s.runner->Running() && s.window->FlagCaption() == finished;
        };
        while (!done()) {
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ASSERT_LT(elapsed, bound) << "press " << presses << ": " << plan.Describe();
            if (plan.clicksWhileRunning) {
                const int column = static_cast<int>(clickRng() % kItemColumnCount);
                s.window->OnUi([&] { sorter.OnHeaderClicked(table, column); });
                ++clicks;
            }
            if (plan.clearWhileRunning && !cleared &&
                elapsed > 0.05 + plan.searchLatencyMs / 2000.0) {
                s.window->OnUi([&] { s.table.DeleteAllRows(); });
                cleared = true;
            }
            std::this_thread::sleep_for(
                std::chrono::milliseconds(plan.clicksWhileRunning ? 15 : 5));
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worstSeconds = std::max(worstSeconds, seconds);
        worstShare = std::max(worstShare, seconds / bound);

        // Every row agrees with the marketplace for its item.
        const auto rows = table.Snapshot();
        for (size_t r = 0; r < rows.size(); ++r)
            ASSERT_TRUE(RowAgrees(rows[r], s.sim)) << "row " << r << " after press " << presses;
        rowsChecked += static_cast<int>(rows.size());

        // Threads come back down once the collection is over.
        int threads = ThreadCount();
        for (int i = 0; i < 500 && (threads > threadBound || s.runner->PageJobsRunning() > 0);
             ++i) {
            std::this_thread::sleep_for(10ms);
            threads = ThreadCount();
        }
        EXPECT_LE(threads, threadBound) << "after press " << presses;
        EXPECT_EQ(s.runner->PageJobsRunning(), 0);
        maxThreadsAfter = std::max(maxThreadsAfter, threads);

        s.sim.ClearRequestLog();  // the log is the marketplace's memory, not the tool's
        const long rss = RssKiB();
        std::printf(
            "FIGURE soak press %d: %.3f s (bound %.0f s), %zu rows, %d clicks, "
            "threads %d, rss %ld KiB: %s\n",
            presses, seconds, bound, rows.size(), clicks, threads, rss, plan.Describe().c_str());
        std::fflush(stdout);
        if (presses >= kMemoryCheckpoint && rssAtCheckpoint == 0)
            rssAtCheckpoint = rss;
    }

    const long rssAtEnd = RssKiB();
    std::printf(
        "FIGURE soak: %d presses, worst %.3f s to completion (%.0f%% of its bound), "
        "%d rows checked; threads %d at start, at most %d after a collection; "
        "rss %ld KiB at start, %ld KiB after press %d, %ld KiB after press %d\n",
        presses, worstSeconds, 100 * worstShare, rowsChecked, threadsAtStart, maxThreadsAfter,
        rssAtStart, rssAtCheckpoint, kMemoryCheckpoint, rssAtEnd, presses);
    // Memory does not grow with presses: the table's own rows are a few
    // hundred kilobytes; the tolerance covers allocator noise. Sanitizer
    // builds hold freed blocks in a quarantine of up to 256 MiB, so there the
    // figures are printed but measure the quarantine, not the tool.
    if (!kSanitizerBuild) {
        EXPECT_LT(rssAtEnd - rssAtCheckpoint, 16 * 1024);
    }
}

}  // namespace
}  // namespace dp::tests
