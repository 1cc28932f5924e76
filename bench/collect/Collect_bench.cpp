// Collection timings against the simulated marketplace, each beside the ideal
// measured in the same run:
//  1. press -> every row of three pages written (the hand-over), beside the
//     slowest page fetch plus its parsing, at 0 ms and 200 ms latency;
//  2. press -> completion for 136 rows at 50 ms a request, beside the ideal
//     schedule: slowest page + ceil(rows / 10) x one lookup's requests x latency.
//  3. press -> completion with a reader of the progress figures polling at
//     10/s, 1000/s and without pause, beside no reader and beside a busy
//     thread that reads nothing (the modes take turns).
// Usage: bench_collect [runs] [progress]   (default 7 runs; medians reported;
// "progress" runs only 3.)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "collect/CollectJob.h"
#include "collect/ItemPatterns.h"
#include "collect/SearchPageCollector.h"
#include "lookup/LookupDispatch.h"
#include "net/WebRequest.h"
#include "regex/RegexObject.h"
#include "sim/SimMarketplace.h"
#include "support/SimSession.h"
#include "text/Cp936.h"
#include "text/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Rig : dp::tests::SimSession {
    // Every endpoint answers after `latencyMs`.
    void SlowAndRouted(int latencyMs) {
        for (auto e : {dp::sim::Endpoint::Search, dp::sim::Endpoint::ServiceA,
                       dp::sim::Endpoint::ServiceB, dp::sim::Endpoint::ItemPage}) {
            sim.SetLatencyMs(e, latencyMs);
        }
    }
};

// The slowest of three pages fetched at once, each followed by its parsing.
double IdealPages(const std::string& host, const std::string& keyword) {
    double slowest = 0;
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int page = 1; page <= 3; ++page) {
        threads.emplace_back([&, page] {
            const auto start = Clock::now();
            const std::string url = dp::SearchAddress(host, dp::CollectJob{1, 1, page, 0, keyword});
            const std::string text = dp::TextFromBytes(dp::WebRequest(url));
            dp::RegexObject matcher;
            matcher.Search(dp::ItemPattern(1), text);
            for (int i = 1; i <= matcher.MatchCount(); ++i) {
                for (int g = 1; g <= 6; ++g)
                    (void)matcher.SubMatchText(i, g);
            }
            const double ms = Ms(Clock::now() - start);
            std::lock_guard lock(mutex);
            slowest = std::max(slowest, ms);
        });
    }
    for (auto& t : threads)
        t.join();
    return slowest;
}

void PressToRowsWritten(int runs, int latencyMs) {
    std::vector<double> measured, ideal;
    for (int run = 0; run < runs; ++run) {
        Rig rig;
        rig.sim.SetLatencyMs(dp::sim::Endpoint::Search, latencyMs);
        // Fresh keywords, so neither side finds a page the simulator has cached.
        const std::string keyword = "bench" + std::to_string(run) + "_" + std::to_string(latencyMs);
        ideal.push_back(IdealPages(rig.sim.BaseUrl(), keyword + "_ideal"));

        std::atomic<int64_t> handOverNs{0};
        rig.window->SetFeedbackHandler(
            [&](int) { handOverNs = Clock::now().time_since_epoch().count(); });
        rig.window->SetKeyword(keyword);
        rig.window->SetChoices(1, 1, 3);
        const auto start = Clock::now();
        rig.Press();
        rig.window->WaitFor([&] { return handOverNs.load() != 0; }, std::chrono::seconds(60));
        measured.push_back(Ms(Clock::duration(handOverNs.load()) - start.time_since_epoch()));
        rig.window->WaitForFlag("已结束");
    }
    const double m = Median(measured), i = Median(ideal);
    std::printf(
        "press -> 3 pages written   latency %3d ms: %8.1f ms   ideal %8.1f ms   "
        "over ideal %+6.1f ms (target <= 10%% + 20 ms = %.1f ms)\n",
        latencyMs, m, i, m - i, i * 0.10 + 20);
}

void PressToCompletion(int runs, int latencyMs) {
    std::vector<double> measured, ideal, pages;
    for (int run = 0; run < runs; ++run) {
        Rig rig;
        rig.SlowAndRouted(latencyMs);
        const std::string keyword = "complete" + std::to_string(run);
        const double slowestPage = IdealPages(rig.sim.BaseUrl(), keyword + "_ideal");
        rig.window->SetKeyword(keyword);
        rig.window->SetChoices(1, 1, 3);
        rig.sim.ClearRequestLog();
        const auto start = Clock::now();
        rig.Press();
        rig.window->WaitForFlag("已结束", std::chrono::seconds(120));
        measured.push_back(Ms(Clock::now() - start));
        // One lookup's requests: service A answers at once in the simulator.
        const int rows = 136;
        int lookupRequests = 0;
        for (const auto& r : rig.sim.RequestLog())
            lookupRequests += r.path != "/search" ? 1 : 0;
        const double perLookup = static_cast<double>(lookupRequests) / rows;
        ideal.push_back(slowestPage + ((rows + 9) / 10) * perLookup * latencyMs);
        pages.push_back(slowestPage);
    }
    const double m = Median(measured), i = Median(ideal);
    std::printf(
        "press -> completion, 136 rows, %d ms a request: %8.1f ms   ideal %8.1f ms "
        "(slowest page %.1f ms)   %+5.1f%% (target <= 15%%)\n",
        latencyMs, m, i, Median(pages), (m / i - 1) * 100);
}

// Reads the progress figures as the window's progress line does on its timer
// (the counters and the outstanding count), every `interval` until stopped;
// an interval of 0 reads without pause, as an upper bound.
class ProgressReader {
  public:
    // read false: the same loop without the reads (a busy thread, to tell the
    // cost of taking a core from the cost of reading the counters).
    ProgressReader(dp::PressRunner& runner, std::chrono::microseconds interval, bool read = true)
        : m_thread([this, &runner, interval, read] {
              while (!m_stop.load()) {
                  if (read) {
                      const dp::ProgressFigures f = runner.Progress();
                      m_sink += f.pagesDone + f.lookupsDone + (runner.Running() ? 1 : 0);
                  }
                  ++m_reads;
                  if (interval.count() > 0)
                      std::this_thread::sleep_for(interval);
              }
          }) {}
    ~ProgressReader() { Stop(); }
    long Stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_reads;
    }

  private:
    std::atomic<bool> m_stop{false};
    long m_reads = 0;
    long m_sink = 0;
    std::thread m_thread;
};

// Press -> completion of 136 rows (3 pages and their lookups) with a progress
// reader at each rate beside none, the rates taking turns within each run.
void CompletionWithProgressReader(int runs, int latencyMs) {
    struct Mode {
        const char* name;
        long intervalUs;  // -1: no reader
        bool read;
        std::vector<double> ms;
        std::vector<double> reads;
    };
    std::vector<Mode> modes = {{"no reader", -1, true, {}, {}},
                               {"reader every 100 ms (10/s)", 100000, true, {}, {}},
                               {"reader every 1 ms (1000/s)", 1000, true, {}, {}},
                               {"reader without pause", 0, true, {}, {}},
                               {"busy thread, no reads", 0, false, {}, {}}};
    for (int run = 0; run < runs; ++run) {
        for (size_t m = 0; m < modes.size(); ++m) {
            Mode& mode = modes[(m + static_cast<size_t>(run)) % modes.size()];
            Rig rig;
            rig.SlowAndRouted(latencyMs);
            rig.window->SetKeyword("progress" + std::to_string(run) + "_" +
                                   std::to_string(mode.intervalUs) + (mode.read ? "r_" : "b_") +
                                   std::to_string(latencyMs));
            rig.window->SetChoices(1, 1, 3);
            std::unique_ptr<ProgressReader> reader;
            if (mode.intervalUs >= 0) {
                reader = std::make_unique<ProgressReader>(
                    *rig.runner, std::chrono::microseconds(mode.intervalUs), mode.read);
            }
            const auto start = Clock::now();
            rig.Press();
            rig.window->WaitForFlag("已结束", std::chrono::seconds(120));
            mode.ms.push_back(Ms(Clock::now() - start));
            const long loops = reader ? reader->Stop() : 0;
            mode.reads.push_back(mode.read ? static_cast<double>(loops) : 0);
        }
    }
    const double base = Median(modes[0].ms);
    for (const Mode& mode : modes) {
        const auto [low, high] = std::minmax_element(mode.ms.begin(), mode.ms.end());
        std::printf(
            "press -> completion, 136 rows, %2d ms a request, %-27s median %7.1f ms "
            "(min %7.1f, max %7.1f)  %+5.1f%%  reads %.0f\n",
            latencyMs, mode.name, Median(mode.ms), *low, *high, (Median(mode.ms) / base - 1) * 100,
            Median(mode.reads));
    }
}

// The cost of one read of the progress figures on an idle session.
void ProgressReadCost() {
    dp::tests::HostSession s(dp::Endpoints{"", "", "", "", "", ""});
    constexpr int kReads = 1000000;
    long sink = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kReads; ++i) {
        const dp::ProgressFigures f = s.runner->Progress();
        sink += f.pagesDone + (s.runner->Running() ? 1 : 0);
    }
    const double ns = Ms(Clock::now() - start) * 1e6 / kReads;
    std::printf("one read of the progress figures: %.0f ns%s\n", ns, sink == -1 ? " " : "");
}

// How long the caller spends starting the lookup phase for a large table.
// The lookups fail at once (no hosts, no address), so the run ends quickly.
void DispatchTime(int rows) {
    dp::tests::HostSession s(dp::Endpoints{"", "", "", "", "", ""});
    const auto ids = s.table.AppendEmptyRows(rows);
    for (size_t i = 0; i < ids.size(); ++i) {
        s.table.SetCellById(ids[i], dp::kColItemId, std::to_string(600000000000 + i));
    }
    const auto start = Clock::now();
    s.window->OnUi([&] { s.runner->LookUp(); });
    const double ms = Ms(Clock::now() - start);
    s.window->WaitForFlag("已结束", std::chrono::seconds(120));
    std::printf("lookup phase started by the caller, %6d rows: %7.1f ms\n", rows, ms);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // "progress" alone runs the progress reader's comparison.
    if (argc > 2 && std::string(argv[2]) == "progress") {
        ProgressReadCost();
        CompletionWithProgressReader(runs, 0);
        CompletionWithProgressReader(runs, 50);
        return 0;
    }
    PressToRowsWritten(runs, 0);
    PressToRowsWritten(runs, 200);
    PressToCompletion(runs, 50);
    DispatchTime(136);
    DispatchTime(50000);
    ProgressReadCost();
    CompletionWithProgressReader(runs, 0);
    CompletionWithProgressReader(runs, 50);
    return 0;
}
