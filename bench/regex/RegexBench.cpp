// RegexObject on the system's page patterns, beside std::regex on the same pages.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "collect/ItemPatterns.h"
#include "lookup/StampPattern.h"
#include "regex/RegexObject.h"
#include "sim/PageMarkup.h"
#include "text/Cp936.h"

namespace {

constexpr int kItems = 48;
constexpr int kGroupOrder[] = {4, 2, 1, 5, 6, 3};  // as the page job reads them

struct SearchPage {
    std::vector<dp::sim::SimItem> items;
    std::string page;
};

const SearchPage& Page(size_t bytes, bool receipts) {
    static std::map<std::pair<size_t, bool>, SearchPage> pages;
    SearchPage& p = pages[{bytes, receipts}];
    if (p.page.empty()) {
        p.items = dp::sim::MakeItems("连衣裙", 1, receipts ? 2 : 1, 0, kItems,
                                     "http://127.0.0.1:8080", 1765500000);
        p.page = dp::sim::RenderSearchPage(p.items, receipts, bytes, 1);
    }
    return p;
}

const std::string& ItemPage(bool withStamp, size_t bytes = 150'000) {
    static std::map<std::pair<bool, size_t>, std::string> pages;
    std::string& page = pages[{withStamp, bytes}];
    if (page.empty()) {
        const auto items =
            dp::sim::MakeItems("连衣裙", 1, 1, 0, 1, "http://127.0.0.1:8080", 1765500000);
        page = dp::sim::RenderItemPage(items.front(), withStamp, bytes, 1);
    }
    return page;
}

// The groups the page job writes, for the item in page order.
bool SameAsItems(const dp::RegexObject& re, const SearchPage& p) {
    if (re.MatchCount() != static_cast<int>(p.items.size()))
        return false;
    for (int i = 1; i <= re.MatchCount(); ++i) {
        const dp::sim::SimItem& it = p.items[i - 1];
        const std::string expected[] = {it.count, it.price, it.address, it.title, it.seller, it.id};
        for (int g = 1; g <= 6; ++g) {
            if (re.SubMatchText(i, g) != expected[g - 1])
                return false;
        }
    }
    return true;
}

void BM_RegexObject_SearchPage(benchmark::State& state) {
    const bool receipts = state.range(1) != 0;
    const SearchPage& p = Page(static_cast<size_t>(state.range(0)), receipts);
    const std::string& pattern = receipts ? dp::ReceiptsPattern() : dp::PaymentsPattern();
    {
        dp::RegexObject check;
        check.Search(pattern, p.page);
        if (!SameAsItems(check, p)) {
            state.SkipWithError("the groups differ from the page's items");
            return;
        }
    }
    for (auto _ : state) {
        dp::RegexObject re;
        re.Search(pattern, p.page);
        for (int i = 1; i <= re.MatchCount(); ++i) {
            for (int g : kGroupOrder)
                benchmark::DoNotOptimize(re.SubMatchText(i, g));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.page.size()));
    state.counters["page_bytes"] = static_cast<double>(p.page.size());
}
BENCHMARK(BM_RegexObject_SearchPage)
    ->ArgNames({"bytes", "receipts"})
    ->Args({150'000, 0})
    ->Args({400'000, 0})
    ->Args({400'000, 1})
    ->Unit(benchmark::kMillisecond);

// A page whose markup changed so that nothing matches: the search backtracks
// until the engine's budget ends it.
void BM_RegexObject_Runaway(benchmark::State& state) {
    std::string page = Page(400'000, false).page;
    for (size_t at = page.find("data-item="); at != std::string::npos;
         at = page.find("data-item=", at)) {
        page.replace(at, 10, "data-nidd=");
    }
    for (auto _ : state) {
        dp::RegexObject re;
        re.Search(dp::PaymentsPattern(), page);
        if (re.MatchCount() != 0) {
            state.SkipWithError("matched a broken page");
            return;
        }
    }
}
BENCHMARK(BM_RegexObject_Runaway)->Unit(benchmark::kMillisecond);

// std::regex (ECMAScript, ignore case) on the GBK bytes of the same page,
// reading the same groups. The pattern is compiled once, outside the loop.
int StdRegexSearch(const std::regex& re, const std::string& page) {
    int count = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), re); it != std::sregex_iterator();
         ++it) {
        for (int g : kGroupOrder)
            benchmark::DoNotOptimize((*it)[g].str());
        ++count;
    }
    return count;
}

// libstdc++'s matcher recurses once per character that a lazy repeat takes
// in, so a long stretch between two anchors can overflow the thread's stack.
// A child process tries first, and gets 30 seconds; "" when it did well, else
// what went wrong.
std::string StdRegexTrouble(const std::string& pattern, const std::string& page, int expected) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(30);
        const std::regex re(pattern, std::regex::ECMAScript | std::regex::icase);
        _exit(StdRegexSearch(re, page) == expected ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0 ? "" : "std::regex missed matches";
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return "std::regex ran over 30 s";
    return "std::regex crashed (signal " + std::to_string(WTERMSIG(status)) +
           ", stack overflow in its recursive matcher)";
}

void BM_StdRegex_SearchPage(benchmark::State& state) {
    const bool receipts = state.range(1) != 0;
    const SearchPage& p = Page(static_cast<size_t>(state.range(0)), receipts);
    const std::string& pattern = receipts ? dp::ReceiptsPattern() : dp::PaymentsPattern();
    if (const std::string trouble = StdRegexTrouble(pattern, p.page, kItems); !trouble.empty()) {
        state.SkipWithError(trouble.c_str());
        return;
    }
    const std::regex re(pattern, std::regex::ECMAScript | std::regex::icase);
    for (auto _ : state)
        benchmark::DoNotOptimize(StdRegexSearch(re, p.page));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.page.size()));
}
BENCHMARK(BM_StdRegex_SearchPage)
    ->ArgNames({"bytes", "receipts"})
    ->Args({150'000, 0})
    ->Args({400'000, 0})
    ->Args({400'000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_RegexObject_Stamp(benchmark::State& state) {
    const bool withStamp = state.range(0) != 0;
    const std::string& page = ItemPage(withStamp);
    for (auto _ : state) {
        dp::RegexObject re;
        re.Search(dp::kStampPattern, page);
        const std::string stamp = re.SubMatchText(1, 1);
        if (stamp.empty() == withStamp) {
            state.SkipWithError("wrong stamp");
            return;
        }
        benchmark::DoNotOptimize(stamp);
    }
    state.counters["page_bytes"] = static_cast<double>(page.size());
}
BENCHMARK(BM_RegexObject_Stamp)
    ->ArgName("with_stamp")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

void BM_StdRegex_Stamp(benchmark::State& state) {
    const bool withStamp = state.range(0) != 0;
    const std::string& page = ItemPage(withStamp, static_cast<size_t>(state.range(1)));
    const std::string trouble = StdRegexTrouble(dp::kStampPattern, page, withStamp ? 1 : 0);
    if (!trouble.empty()) {
        state.SkipWithError(trouble.c_str());
        return;
    }
    const std::regex re(dp::kStampPattern, std::regex::ECMAScript | std::regex::icase);
    for (auto _ : state)
        benchmark::DoNotOptimize(StdRegexSearch(re, page));
}
// Smaller pages show how far std::regex gets at all.
BENCHMARK(BM_StdRegex_Stamp)
    ->ArgNames({"with_stamp", "bytes"})
    ->Args({1, 150'000})
    ->Args({0, 150'000})
    ->Args({1, 30'000})
    ->Args({1, 8'000})
    ->Args({0, 8'000})
    ->Unit(benchmark::kMicrosecond);

// The same pattern with the leading class in a group, so that it runs as
// written instead of as a search for what follows it.
void BM_RegexObject_StampAsWritten(benchmark::State& state) {
    const bool withStamp = state.range(0) != 0;
    const std::string& page = ItemPage(withStamp);
    const std::string stamp = dp::kStampPattern;
    const size_t rest = stamp.find('&');
    const std::string asWritten = "(?:" + stamp.substr(0, rest) + ")" + stamp.substr(rest);
    for (auto _ : state) {
        dp::RegexObject re;
        re.Search(asWritten, page);
        benchmark::DoNotOptimize(re.SubMatchText(1, 1));
    }
}
BENCHMARK(BM_RegexObject_StampAsWritten)
    ->ArgName("with_stamp")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

// The share of a search that goes into decoding the page as it arrives (GBK)
// to UTF-8.
void BM_GbkToUtf8(benchmark::State& state) {
    const std::string gbk =
        dp::Utf8ToGbkText(Page(static_cast<size_t>(state.range(0)), false).page);
    for (auto _ : state)
        benchmark::DoNotOptimize(dp::GbkToUtf8(gbk));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gbk.size()));
}
BENCHMARK(BM_GbkToUtf8)->ArgName("bytes")->Arg(400'000)->Unit(benchmark::kMicrosecond);

}  // namespace
