// The page rules' reading of a search answer: a 44-item answer of the JSON
// API by h5api (target ≤ 1 ms), and a classic page of 48 items by classic,
// beside the classic pattern searched and cut as the page job did before
// the rules (target: as fast).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "collect/ItemPatterns.h"
#include "regex/RegexObject.h"
#include "rules/RuleBook.h"
#include "rules/SearchReading.h"
#include "sim/PageMarkup.h"
#include "sim/SimApi.h"
#include "text/Cp936.h"

namespace {

std::vector<dp::sim::SimItem> Items(int count) {
    return dp::sim::MakeItems("连衣裙", 1, 1, 0, count, "http://127.0.0.1:8080", 1765500000);
}

dp::PageAnswer Answer(std::string page) {
    dp::PageAnswer answer;
    answer.status = 200;
    answer.page = std::move(page);
    return answer;
}

void BM_H5apiReads44Items(benchmark::State& state) {
    const dp::PageAnswer answer =
        Answer(dp::sim::ApiAnswer("SUCCESS::调用成功", Items(44), false, "连衣裙"));
    const dp::RuleDefinition& rule = dp::BuiltInRule("h5api")->Definition();
    for (auto _ : state) {
        const dp::SearchReading reading = dp::ReadSearchAnswer(rule, answer, 1, 44);
        if (reading.items.size() != 44)
            state.SkipWithError("not 44 items");
        benchmark::DoNotOptimize(reading);
    }
    state.counters["bytes"] = static_cast<double>(answer.page.size());
}
BENCHMARK(BM_H5apiReads44Items)->Unit(benchmark::kMicrosecond);

const dp::PageAnswer& ClassicPage() {
    static const dp::PageAnswer answer =
        Answer(dp::sim::RenderSearchPage(Items(48), false, 360 * 1024, 1));
    return answer;
}

void BM_ClassicReads48Items(benchmark::State& state) {
    const dp::RuleDefinition& rule = dp::BuiltInRule("classic")->Definition();
    for (auto _ : state) {
        const dp::SearchReading reading = dp::ReadSearchAnswer(rule, ClassicPage(), 1, 48);
        if (reading.items.size() != 48)
            state.SkipWithError("not 48 items");
        benchmark::DoNotOptimize(reading);
    }
}
BENCHMARK(BM_ClassicReads48Items)->Unit(benchmark::kMillisecond);

// What the page job did before the rules: the markers, then the pattern and
// its six groups of every match.
void BM_ClassicPatternAsBefore(benchmark::State& state) {
    const dp::RuleDefinition& rule = dp::BuiltInRule("classic")->Definition();
    for (auto _ : state) {
        const dp::PageVerdict verdict = dp::ClassifyByMarkers(rule, ClassicPage());
        dp::RegexObject matcher;
        matcher.Search(dp::PaymentsPattern(), ClassicPage().page);
        std::vector<std::string> cells;
        for (int i = 1; i <= matcher.MatchCount() && i <= 48; ++i) {
            for (int group : {4, 2, 1, 5, 6, 3})
                cells.push_back(matcher.SubMatchText(i, group));
        }
        if (cells.size() != 48 * 6 || verdict.outcome != dp::PageOutcome::Normal)
            state.SkipWithError("not 48 items");
        benchmark::DoNotOptimize(cells);
    }
}
BENCHMARK(BM_ClassicPatternAsBefore)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
