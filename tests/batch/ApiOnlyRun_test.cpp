// A batch run against a marketplace that serves only its JSON search API:
// the classic rule meets a page without items, h5api reads the API, and the
// items file and the grid hold the items as the API serves them.
#include <gtest/gtest.h>

#include <algorithm>

#include "BatchTestSupport.h"
#include "analysis/SlotAnalysis.h"
#include "batch/BatchRun.h"
#include "collect/CollectJob.h"
#include "collect/TokenJar.h"
#include "listops/CsvExport.h"
#include "listops/GridExport.h"
#include "rules/RuleBook.h"
#include "sim/PageMarkup.h"
#include "sim/SimApi.h"
#include "sim/SimMarketplace.h"
#include "support/TestClock.h"
#include "text/Clock.h"
#include "text/Cp936.h"
#include "text/DateTime.h"
#include "text/PathText.h"
#include "text/Text.h"

namespace dp::tests {
namespace {

// The rows one keyword's press writes from the API: 44 items a page, counts
// from their 万/+ forms, the delisting time as lookup service A gives it.
std::vector<ItemRow> ApiRows(const sim::SimMarketplace& sim, const std::string& keyword, int source,
                             int sort, int pages) {
    std::vector<ItemRow> rows;
    for (int page = 1; page <= pages; ++page) {
        auto items = sim.SearchItems(keyword, source, sort, (page - 1) * 44);
        items.resize(std::min<size_t>(items.size(), sim::kApiItemsPerPage));
        for (size_t i = 0; i < items.size(); ++i) {
            const sim::SimItem& item = items[i];
            const int number = 1 + PageOffset(source, sort, page) + static_cast<int>(i);
            rows.push_back({std::to_string(number), std::to_string(page), item.title, item.price,
                            sim::ApiSalesCount(item.count), item.seller,
                            Replace(sim::MarketTimeText(item.delistUnixSeconds), "-", "/"),
                            item.address, item.id});
        }
    }
    return rows;
}

TEST(ApiOnlyRun, ItemsAndGridAreTheApisAndH5apiIsRemembered) {
    RuleBook::Shared().Reset();
    TokenJar::Shared().Clear();
    const SystemTime now = ClockNow();
    ScopedClockOverride clock{[t = now] { return t; }};
    const DateTime marketNow = MarketTimeFromUnixSeconds(
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
    sim::SimMarketplace sim;
    ASSERT_TRUE(sim.Start());
    sim.SetMarkup(sim::Markup::Api);
    ScratchFolder out;
    batch::BatchPlan plan;
    plan.endpoints.searchHost = sim.BaseUrl();
    plan.endpoints.serviceAHost = sim.BaseUrl();
    plan.endpoints.serviceBHost = sim.BaseUrl();
    plan.outDir = out.Path() / "out";
    plan.dataDir = out.Path() / "data";
    plan.keywords = {"连衣裙"};
    plan.source = 1;
    plan.sort = 2;
    plan.pages = 2;
    RuleBook::Shared().SetDataFolder(plan.dataDir);
    Capture log;
    batch::BatchProgress progress(log.File(), false);
    batch::BatchRunner runner(plan, progress);
    ASSERT_EQ(runner.Run(), batch::kExitDone) << log.Text();

    const auto rows = ApiRows(sim, "连衣裙", 1, 2, 2);
    ASSERT_EQ(rows.size(), 88u);
    EXPECT_EQ(ReadFileBytes(plan.outDir / PathFromUtf8("连衣裙-items.csv")), CsvContent(rows));
    std::vector<AnalysisRow> analysis;
    for (const ItemRow& cells : rows)
        analysis.push_back(AnalysisRowOf(cells, 1));
    const std::string grid = ReadFileBytes(plan.outDir / PathFromUtf8("连衣裙-grid.csv"));
    const std::string expected = GridCsvContent(AnalyseSlots(analysis, marketNow));
    EXPECT_EQ(grid.substr(0, expected.size()), expected);
    EXPECT_EQ(RuleBook::Shared().Active()->Name(), "h5api");
    EXPECT_EQ(RememberedRuleName(plan.dataDir), "h5api");
    sim.Stop();
    RuleBook::Shared().Reset();
    TokenJar::Shared().Clear();
}

}  // namespace
}  // namespace dp::tests
