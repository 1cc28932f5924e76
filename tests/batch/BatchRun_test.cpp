// The batch run against the simulated marketplace, in process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "BatchTestSupport.h"
#include "batch/BatchRun.h"
#include "collect/CollectJob.h"
#include "collect/KeywordEncoding.h"
#include "listops/CsvExport.h"
#include "listops/GridExport.h"
#include "ownitems/SellerAnalysis.h"
#include "plan/DelistPlan.h"
#include "plan/PlanCalendar.h"
#include "plan/PlanExport.h"
#include "press/PressRunner.h"
#include "press/WorkOutcome.h"
#include "sim/PageMarkup.h"
#include "sim/SimMarketplace.h"
#include "store/CollectionStore.h"
#include "store/RememberedCookie.h"
#include "support/TestClock.h"
#include "support/WorkbookReader.h"
#include "text/Clock.h"
#include "text/Cp936.h"
#include "text/DateTime.h"
#include "text/PathText.h"
#include "text/Text.h"

namespace dp::tests {
namespace {

using batch::BatchPlan;
using batch::BatchProgress;
using batch::BatchRunner;

// The rows one press of `keyword` writes, as the marketplace lists its items:
// numbered from `firstNumber` on through the press's reserved rows, with the
// delisting time as lookup service A gives it.
std::vector<ItemRow> ExpectedRows(const sim::SimMarketplace& sim, const std::string& keyword,
                                  int source, int sort, int pages, int firstNumber) {
    std::vector<ItemRow> rows;
    for (int page = 1; page <= pages; ++page) {
        auto items = sim.SearchItems(keyword, source, sort, (page - 1) * 44);
        items.resize(std::min<size_t>(items.size(), PageRunLength(source, sort, page)));
        for (size_t i = 0; i < items.size(); ++i) {
            const sim::SimItem& item = items[i];
            const int number = firstNumber + PageOffset(source, sort, page) + static_cast<int>(i);
            rows.push_back({std::to_string(number), std::to_string(page), item.title, item.price,
                            item.count, item.seller,
                            Replace(sim::MarketTimeText(item.delistUnixSeconds), "-", "/"),
                            item.address, item.id});
        }
    }
    return rows;
}

// The analysis export of rows, each keyword's rows one press.
std::string ExpectedGrid(const std::vector<std::vector<ItemRow>>& presses, const DateTime& now) {
    std::vector<AnalysisRow> rows;
    for (size_t p = 0; p < presses.size(); ++p) {
        for (const ItemRow& cells : presses[p])
            rows.push_back(AnalysisRowOf(cells, p + 1));
    }
    return GridCsvContent(AnalyseSlots(rows, now));
}

// The merged items file: each keyword's rows, its keyword in the tenth column.
std::string ExpectedMergedItems(
    const std::vector<std::pair<std::string, std::vector<ItemRow>>>& presses) {
    std::vector<TableRow> rows;
    for (const auto& [keyword, cells] : presses) {
        for (const ItemRow& row : cells) {
            TableRow& r = rows.emplace_back();
            r.cells = row;
            r.origin.keyword = keyword;
        }
    }
    return CsvContentWithKeywords(rows);
}

// A grid file without its closing basis line ("依据：…").
std::string WithoutBasis(const std::string& grid) {
    const size_t last = grid.rfind("\r\n", grid.size() >= 2 ? grid.size() - 3 : 0);
    const std::string basis = Utf8ToGbkText("依据：");  // the file is GBK
    if (last == std::string::npos || grid.compare(last + 2, basis.size(), basis) != 0)
        return grid;
    return grid.substr(0, last + 2);
}

// The basis line of a grid file, without its line end.
std::string BasisLine(const std::string& grid) {
    const std::string rest = grid.substr(WithoutBasis(grid).size());
    return rest.size() >= 2 ? rest.substr(0, rest.size() - 2) : rest;
}

class BatchRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start());
        plan.endpoints.searchHost = sim.BaseUrl();
        plan.endpoints.serviceAHost = sim.BaseUrl();
        plan.endpoints.serviceBHost = sim.BaseUrl();
        plan.outDir = out.Path() / "out";
        plan.dataDir = out.Path() / "data";
    }
    void TearDown() override { sim.Stop(); }

    int Run() {
        BatchProgress progress(log.File(), false);
        BatchRunner runner(plan, progress);
        const int code = runner.Run();
        outcomes = runner.Outcomes();
        EXPECT_EQ(runner.ThreadsLeft(), 0);
        return code;
    }
    std::string Log() { return log.Text(); }
    std::string File(const std::string& name) {
        return ReadFileBytes(plan.outDir / PathFromUtf8(name));
    }
    int SearchRequests() {
        int n = 0;
        for (const sim::RequestRecord& r : sim.RequestLog())
            n += r.path == "/search" ? 1 : 0;
        return n;
    }

    // The run's "today" stays put, whenever the test runs.
    const SystemTime now = ClockNow();
    ScopedClockOverride clock{[t = now] { return t; }};
    // Its moment in marketplace time: the recommendations' next dates follow it.
    const DateTime marketNow = MarketTimeFromUnixSeconds(
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
    sim::SimMarketplace sim;
    ScratchFolder out;
    BatchPlan plan;
    Capture log;
    std::vector<batch::KeywordOutcome> outcomes;
};

TEST_F(BatchRunTest, EachKeywordsItemsAreWrittenAsTheMarketplaceListsThem) {
    const struct { int source, sort, pages; } choices[] = {{1, 1, 3}, {2, 2, 2}};
    for (const auto& c : choices) {
        SCOPED_TRACE(c.source * 100 + c.sort * 10 + c.pages);
        plan.keywords = {"连衣裙", "半身裙"};
        plan.source = c.source;
        plan.sort = c.sort;
        plan.pages = c.pages;
        sim.ClearRequestLog();
        ASSERT_EQ(Run(), batch::kExitDone) << Log();
        for (const std::string& keyword : plan.keywords) {
            SCOPED_TRACE(keyword);
            const auto rows = ExpectedRows(sim, keyword, c.source, c.sort, c.pages, 1);
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(File(keyword + "-items.csv"), CsvContent(rows));
            const std::string grid = File(keyword + "-grid.csv");
            EXPECT_EQ(WithoutBasis(grid), ExpectedGrid({rows}, marketNow));
            EXPECT_EQ(std::count(grid.begin(), grid.end(), '\n'), 170);
            // The basis names the keyword, the count and the search.
            const std::string basis = GbkToUtf8(BasisLine(grid));
            EXPECT_EQ(basis.rfind("依据：" + keyword + " · ", 0), 0u) << basis;
            EXPECT_NE(basis.find(" 采集 · "), std::string::npos) << basis;
            EXPECT_NE(basis.find(c.source == 1 ? "全网/" : "天猫/"), std::string::npos) << basis;
        }
        ASSERT_EQ(outcomes.size(), 2u);
        EXPECT_EQ(outcomes[0].state, batch::KeywordState::Done);
        EXPECT_EQ(outcomes[1].state, batch::KeywordState::Done);
        EXPECT_EQ(outcomes[1].items, ReservedRows(c.source, c.sort, c.pages));
        EXPECT_EQ(outcomes[1].delistTimes, outcomes[1].items);
        EXPECT_EQ(SearchRequests(), 2 * c.pages);
        for (const sim::RequestRecord& r : sim.RequestLog()) {
            if (r.path != "/search")
                continue;
            EXPECT_NE(r.query.find(c.source == 1 ? "tab=all" : "tab=mall"), std::string::npos);
            EXPECT_NE(r.query.find(c.sort == 1 ? "renqi-desc" : "sale-desc"), std::string::npos);
        }
    }
    const std::string progress = Log();
    EXPECT_NE(progress.find("[1/2] 连衣裙: collecting 3 pages"), std::string::npos) << progress;
    EXPECT_NE(progress.find("[2/2] 半身裙: done, 88 items, 88 delisting times, 0 failures"),
              std::string::npos)
        << progress;
    EXPECT_NE(progress.find("Summary: 2 of 2 keywords done, 176 items"), std::string::npos)
        << progress;
}

TEST_F(BatchRunTest, MergeNumbersTheRowsOnThroughTheKeywords) {
    plan.keywords = {"连衣裙", "半身裙"};
    plan.pages = 2;
    plan.merge = true;
    ASSERT_EQ(Run(), batch::kExitDone) << Log();
    // The second press's rows follow the 92 rows the first one reserved.
    const auto first = ExpectedRows(sim, "连衣裙", 1, 1, 2, 1);
    const auto second = ExpectedRows(sim, "半身裙", 1, 1, 2, 93);
    EXPECT_EQ(File("连衣裙-items.csv"), CsvContent(first));
    EXPECT_EQ(File("半身裙-items.csv"), CsvContent(second));
    EXPECT_EQ(File("merged-items.csv"),
              ExpectedMergedItems({{"连衣裙", first}, {"半身裙", second}}));
    EXPECT_EQ(WithoutBasis(File("merged-grid.csv")), ExpectedGrid({first, second}, marketNow));
    EXPECT_EQ(WithoutBasis(File("半身裙-grid.csv")), ExpectedGrid({second}, marketNow));
    EXPECT_EQ(GbkToUtf8(BasisLine(File("merged-grid.csv"))).rfind("依据：连衣裙、半身裙 · ", 0),
              0u);
}

TEST_F(BatchRunTest, TheMergedGridCountsAnItemCollectedTwiceOnce) {
    plan.keywords = {"连衣裙", "连衣裙"};
    plan.pages = 1;
    plan.merge = true;
    ASSERT_EQ(Run(), batch::kExitDone) << Log();
    const auto rows = ExpectedRows(sim, "连衣裙", 1, 1, 1, 1);
    auto again = ExpectedRows(sim, "连衣裙", 1, 1, 1, 49);
    // Both presses' rows are listed; the grid counts each item once.
    EXPECT_EQ(File("merged-items.csv"), ExpectedMergedItems({{"连衣裙", rows}, {"连衣裙", again}}));
    EXPECT_EQ(WithoutBasis(File("merged-grid.csv")), ExpectedGrid({rows}, marketNow));
    EXPECT_EQ(File("连衣裙-2-items.csv"), CsvContent(again));
}

TEST_F(BatchRunTest, PicksSetsTheNumberOfRecommendedHours) {
    plan.keywords = {"连衣裙"};
    plan.pages = 1;
    for (int picks : {1, 5, 20}) {
        SCOPED_TRACE(picks);
        plan.picks = picks;
        ASSERT_EQ(Run(), batch::kExitDone) << Log();
        const std::string grid = GbkToUtf8(WithoutBasis(File("连衣裙-grid.csv")));
        const std::vector<std::string> header = Split(grid.substr(0, grid.find("\r\n")), ",");
        const size_t rankField = std::find(header.begin(), header.end(), "推荐") - header.begin();
        ASSERT_LT(rankField, header.size());
        int ranked = 0;
        size_t start = grid.find("\r\n") + 2;  // after the header
        for (size_t end; (end = grid.find("\r\n", start)) != std::string::npos; start = end + 2) {
            const std::vector<std::string> fields = Split(grid.substr(start, end - start), ",");
            ranked += rankField < fields.size() && !fields[rankField].empty() ? 1 : 0;
        }
        EXPECT_EQ(ranked, picks);
    }
}

TEST_F(BatchRunTest, WorkbooksComeBesideTheTextFilesWhenAsked) {
#ifdef _WIN32
    GTEST_SKIP() << "reads the workbooks back through the build machine's python3";
#endif
    plan.keywords = {"连衣裙", "半身裙"};
    plan.pages = 1;
    plan.merge = true;
    plan.xlsx = true;
    ASSERT_EQ(Run(), batch::kExitDone) << Log();
    for (const char* stem : {"连衣裙", "半身裙", "merged"}) {
        SCOPED_TRACE(stem);
        // A workbook is a zip archive; its content is the export's own test.
        for (const char* table : {"-items.xlsx", "-grid.xlsx"})
            EXPECT_TRUE(File(stem + std::string(table)).starts_with("PK\x03\x04")) << table;
    }
    // Every item workbook names each row's keyword: the merged one both, the
    // first keyword's 48 rows before the second's.
    const struct {
        const char* file;
        std::map<std::string, std::string> keywords;  // cell -> keyword
    } books[] = {{"半身裙-items.xlsx", {{"J2", "半身裙"}, {"J49", "半身裙"}}},
                 {"merged-items.xlsx", {{"J2", "连衣裙"}, {"J49", "连衣裙"}, {"J50", "半身裙"}}}};
    for (const auto& b : books) {
        SCOPED_TRACE(b.file);
        const WorkbookReadBack book = ReadWorkbook(plan.outDir / b.file, out.Path());
        ASSERT_TRUE(book.read);
        EXPECT_EQ(book.Cell("J1"), std::make_pair('s', std::string("关键词")));
        for (const auto& [cell, keyword] : b.keywords)
            EXPECT_EQ(book.Cell(cell), std::make_pair('s', keyword)) << cell;
    }
    // Nothing half-written is left beside them.
    for (const auto& entry : std::filesystem::directory_iterator(plan.outDir))
        EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
}

// The trial that found it: a marketplace whose first titles and sellers
// begin with a formula. The items files hold them behind an apostrophe.
TEST_F(BatchRunTest, TitlesThatBeginWithAFormulaAreWrittenAsText) {
    sim.SetLeadingTexts({"=cmd|' /C calc'!A0 ", "+1+1 ", "-2+3 ", "@SUM(1,2) ", "=1+1 "});
    plan.keywords = {"连衣裙"};
    plan.pages = 1;
    plan.merge = true;
    ASSERT_EQ(Run(), batch::kExitDone) << Log();
    const auto rows = ExpectedRows(sim, "连衣裙", 1, 1, 1, 1);
    ASSERT_TRUE(rows[0][kColTitle].starts_with("=cmd|"));
    for (const char* file : {"连衣裙-items.csv", "merged-items.csv"}) {
        SCOPED_TRACE(file);
        const std::vector<std::string> lines = Split(GbkToUtf8(File(file)), "\r\n");
        ASSERT_GT(lines.size(), 6u);
        EXPECT_TRUE(lines[1].starts_with("1,1,'=cmd|' /C calc'!A0 ")) << lines[1];
        EXPECT_TRUE(lines[4].starts_with("4,1,\"'@SUM(1,2) ")) << lines[4];
        EXPECT_NE(lines[1].find(",'" + rows[0][kColSeller] + ","), std::string::npos) << lines[1];
    }
}

TEST_F(BatchRunTest, EachKeywordIsSavedInTheStoreAsAPress) {
    plan.keywords = {"连衣裙", "半身裙"};
    plan.pages = 1;
    ASSERT_EQ(Run(), batch::kExitDone) << Log();
    auto opened = CollectionStore::Open(StoreFileIn(plan.dataDir));
    ASSERT_TRUE(opened.store) << opened.message;
    const std::vector<CollectionInfo> list = opened.store->List();
    ASSERT_EQ(list.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const std::string& keyword = plan.keywords[1 - i];  // newest first
        SCOPED_TRACE(keyword);
        EXPECT_EQ(list[i].keyword, keyword);
        EXPECT_EQ(list[i].pages, 1);
        EXPECT_EQ(list[i].itemCount, 48);
        EXPECT_EQ(list[i].foundCount, 48);
        const auto saved = opened.store->Load(list[i].id);
        ASSERT_TRUE(saved);
        std::vector<ItemRow> rows;
        for (const CollectedItem& item : saved->items)
            rows.push_back(ItemRowOf(item, item.row));
        EXPECT_EQ(CsvContent(rows), File(keyword + "-items.csv"));
    }
}

TEST_F(BatchRunTest, NothingCollectedForAnyKeywordWritesNothing) {
    plan.keywords = {"连衣裙", "半身裙"};
    plan.pages = 1;
    sim.SetBlocked(true);
    TestClock pauses(TestClock::Mode::Automatic);  // the retry pauses pass at once
    EXPECT_EQ(Run(), batch::kExitNothingCollected);
    EXPECT_TRUE(std::filesystem::is_empty(plan.outDir));
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].note, NoItemsText());
    EXPECT_EQ(outcomes[0].state, batch::KeywordState::Empty);
    EXPECT_NE(Log().find("[2/2] 半身裙: nothing collected, 0 items"), std::string::npos) << Log();
}

// The marketplace blocks the first keyword: the run stops there, since
// asking again for the next one only makes a block worse.
TEST_F(BatchRunTest, ABlockedMarketplaceStopsTheRunAtThatKeywordWithExitThree) {
    const struct {
        sim::Endpoint endpoint;
        sim::Answer answer;
        int blockedPages;
        bool written;  // the keyword found items, so its files are written
    } cases[] = {
        {sim::Endpoint::Search, sim::Answer::LoginRedirect, 2, false},
        {sim::Endpoint::Search, sim::Answer::TooManyRequests, 2, false},
        {sim::Endpoint::ItemPage, sim::Answer::Verification, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        std::filesystem::remove_all(plan.outDir);
        sim.ClearFaults();
        sim.ClearRequestLog();
        plan.keywords = {"连衣裙", "半身裙"};
        plan.pages = 2;
        plan.endpoints.serviceAHost.clear();  // every row reaches the item page
        plan.endpoints.serviceBHost.clear();
        sim.SetAnswer(c.endpoint, c.answer);
        EXPECT_EQ(Run(), batch::kExitBlocked);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_TRUE(outcomes[0].blocked);
        EXPECT_EQ(outcomes[0].blockedPages, c.blockedPages);
        EXPECT_EQ(std::filesystem::exists(plan.outDir / PathFromUtf8("连衣裙-items.csv")),
                  c.written);
        // Nothing was asked for the second keyword.
        const std::string second = "q=" + PercentEncode(Utf8ToGbkText("半身裙"));
        for (const sim::RequestRecord& r : sim.RequestLog())
            EXPECT_EQ(r.query.find(second), std::string::npos) << r.query;
        EXPECT_NE(Log().find("the run stops here"), std::string::npos) << Log();
        EXPECT_NE(Log().find("--cookie-file"), std::string::npos) << Log();
        // A keyword whose pages were blocked hands nothing over to look up.
        if (!c.written) {
            EXPECT_NE(Log().find(": no items on the pages\n"), std::string::npos) << Log();
        }
        EXPECT_NE(Log().find(", " + std::to_string(c.blockedPages) + " blocked pages\n"),
                  std::string::npos)
            << Log();
    }
}

// The seller's login cookie gets past the login the marketplace asks for.
TEST_F(BatchRunTest, TheLoginCookiePassesTheLogin) {
    plan.keywords = {"连衣裙", "半身裙"};
    plan.pages = 1;
    sim.SetAnswer(sim::Endpoint::Search, sim::Answer::LoginRedirect);
    sim.SetAcceptedCookie("_tb_token_=seller1");
    plan.cookie = "cna=x1; _tb_token_=seller1";
    EXPECT_EQ(Run(), batch::kExitDone);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1].items, 48);
    EXPECT_EQ(outcomes[1].blockedPages, 0);
    EXPECT_TRUE(std::filesystem::exists(plan.outDir / PathFromUtf8("半身裙-items.csv")));
}

// The seller's analysis of rows as the window makes it: each keyword's rows
// one press.
SlotAnalysis OwnItemsGrid(const std::vector<std::vector<ItemRow>>& presses,
                          const std::vector<OwnItem>& own, const DateTime& now) {
    std::vector<AnalysisRow> rows;
    for (size_t p = 0; p < presses.size(); ++p) {
        for (const ItemRow& cells : presses[p])
            rows.push_back(AnalysisRowOf(cells, p + 1));
    }
    return SellerAnalysis(rows, now, {}, own);
}

// The sum of a grid file's count column (件数): the competitors it counted.
int CountedInGrid(const std::string& grid) {
    const std::vector<std::string> lines = Split(GbkToUtf8(WithoutBasis(grid)), "\r\n");
    const std::vector<std::string> header = Split(lines[0], ",");
    const size_t field = std::find(header.begin(), header.end(), "件数") - header.begin();
    int sum = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = Split(lines[i], ",");
        if (field < fields.size() && !fields[field].empty())
            sum += std::stoi(fields[field]);
    }
    return sum;
}

// The seller's own items (--my-items): their times are looked up before the
// first keyword, they are no competitors in any grid, and each grid (the
// merged one too) gets its plan.
TEST_F(BatchRunTest, OwnItemsArePlannedOnEachGridAndAreNoCompetitors) {
    const struct {
        std::vector<std::string> keywords;
        bool merge;
        std::vector<std::string> planned;  // the stems with a plan file
    } cases[] = {
        {{"连衣裙"}, false, {"连衣裙"}},
        {{"连衣裙", "半身裙"}, true, {"连衣裙", "半身裙", "merged"}},
    };
    // Two of the items the first keyword finds, and one it does not.
    const auto listed = sim.SearchItems("连衣裙", 1, 1, 0);
    ASSERT_GE(listed.size(), 2u);
    const std::vector<OwnItem> own = {
        {listed[0].id, listed[0].title, {}},
        {listed[1].id, {}, {}},
        {"620000000001", "半身裙 夏季", {}},
    };
    std::vector<OwnItem> timed = own;
    for (OwnItem& item : timed)
        item.delistText =
            Replace(sim::MarketTimeText(sim.ItemById(item.itemId)->delistUnixSeconds), "-", "/");
    const DateTime madeAt = MarketTimeFromUnixSeconds(
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords.size());
        std::filesystem::remove_all(plan.outDir);
        sim.ClearRequestLog();
        plan.keywords = c.keywords;
        plan.pages = 1;
        plan.merge = c.merge;
        plan.ownItems = own;
        ASSERT_EQ(Run(), batch::kExitDone) << Log();
        std::vector<std::vector<ItemRow>> presses;
        int firstNumber = 1;
        for (const std::string& keyword : c.keywords) {
            presses.push_back(ExpectedRows(sim, keyword, 1, 1, 1, c.merge ? firstNumber : 1));
            firstNumber += ReservedRows(1, 1, 1);
        }
        for (size_t i = 0; i < c.planned.size(); ++i) {
            const std::string& stem = c.planned[i];
            SCOPED_TRACE(stem);
            const bool merged = stem == "merged";
            const SlotAnalysis grid = merged ? OwnItemsGrid(presses, timed, marketNow)
                                             : OwnItemsGrid({presses[i]}, timed, marketNow);
            EXPECT_EQ(WithoutBasis(File(stem + "-grid.csv")), GridCsvContent(grid));
            // The plan ends with the basis of its grid, as the grid file does.
            const std::string planFile = File(stem + "-plan.csv");
            EXPECT_EQ(planFile, PlanCsvContent(MakeDelistPlan(timed, grid, madeAt),
                                               GbkToUtf8(BasisLine(File(stem + "-grid.csv")))));
            EXPECT_TRUE(planFile.starts_with(
                Utf8ToGbkText("商品ID,标题,现在下架时间,建议下架时间,重新上架时刻,操作,原因\r\n")));
            EXPECT_EQ(std::count(planFile.begin(), planFile.end(), '\n'), 5);
            EXPECT_EQ(File(stem + "-plan.ics"),
                      PlanCalendarContent(MakeDelistPlan(timed, grid, madeAt)));
        }
        // The first keyword lists two of the own items: neither is counted,
        // and its basis says so.
        const std::string first = File(c.keywords[0] + "-grid.csv");
        EXPECT_EQ(CountedInGrid(first), static_cast<int>(presses[0].size()) - 2);
        EXPECT_NE(GbkToUtf8(BasisLine(first)).find("其中我的宝贝2件，未计入竞品"),
                  std::string::npos)
            << GbkToUtf8(BasisLine(first));
        EXPECT_EQ(std::filesystem::exists(plan.outDir / "merged-plan.csv"), c.merge);
        // Each own item was looked up once, before the first search page.
        const auto requests = sim.RequestLog();
        const auto firstSearch =
            std::find_if(requests.begin(), requests.end(),
                         [](const sim::RequestRecord& r) { return r.path == "/search"; });
        for (const OwnItem& item : own) {
            const auto asked = [&](const sim::RequestRecord& r) {
                return r.path != "/search" &&
                       (r.query + r.body).find(item.itemId) != std::string::npos;
            };
            EXPECT_NE(std::find_if(requests.begin(), firstSearch, asked), firstSearch)
                << item.itemId;
        }
        EXPECT_NE(Log().find("Own items: 3 items, 3 delisting times, 0 failures"),
                  std::string::npos)
            << Log();
    }
}

// The marketplace blocks the own items' item pages: the run stops before
// the first keyword, as a block of a keyword's pages stops it there.
// A seller's folders as a Chinese Windows names them: every file, the store
// and the kept cookie land whole where the seller said (on Windows the paths
// go to the system as UTF-16, whatever the ANSI code page).
TEST_F(BatchRunTest, ChineseFoldersHoldEveryFileTheStoreAndTheCookie) {
    const std::filesystem::path home = out.Path() / PathFromUtf8("张小红");
    plan.outDir = home / PathFromUtf8("桌面/连衣裙 分析");
    plan.dataDir = home / PathFromUtf8("数据/我的店");
    plan.keywords = {"连衣裙"};
    plan.xlsx = true;
    const auto listed = sim.SearchItems("连衣裙", 1, 1, 0);
    ASSERT_FALSE(listed.empty());
    plan.ownItems = {{listed[0].id, listed[0].title, {}}};
    ASSERT_EQ(Run(), 0) << Log();
    for (const char* name :
         {"连衣裙-items.csv", "连衣裙-grid.csv", "连衣裙-plan.csv", "连衣裙-plan.ics",
          "连衣裙-items.xlsx", "连衣裙-grid.xlsx", "连衣裙-plan.xlsx"}) {
        EXPECT_GT(std::filesystem::file_size(plan.outDir / PathFromUtf8(name)), 0u) << name;
    }
    auto opened = CollectionStore::Open(StoreFileIn(plan.dataDir));
    ASSERT_TRUE(opened.store) << opened.message;
    StoreResult listing;
    EXPECT_EQ(opened.store->List({}, &listing).size(), 1u) << listing.message;

    const std::filesystem::path cookie = home / PathFromUtf8("设置/login-cookie");
    std::string error;
    ASSERT_TRUE(SaveRememberedCookie(cookie, "dp_demo_login=1; nick=xh", &error)) << error;
    EXPECT_EQ(LoadRememberedCookie(cookie).text.cookie, "dp_demo_login=1; nick=xh");
}

TEST_F(BatchRunTest, OwnItemsBlockedByTheMarketplaceStopTheRunBeforeAnyKeyword) {
    plan.keywords = {"连衣裙"};
    plan.endpoints.serviceAHost.clear();  // every own item reaches the item page
    plan.endpoints.serviceBHost.clear();
    plan.ownItems = {{"620000000001", {}, {}}, {"620000000002", {}, {}}};
    sim.SetAnswer(sim::Endpoint::ItemPage, sim::Answer::LoginRedirect);
    EXPECT_EQ(Run(), batch::kExitBlocked) << Log();
    EXPECT_TRUE(outcomes.empty());
    for (const sim::RequestRecord& r : sim.RequestLog())
        EXPECT_NE(r.path, "/search");
    EXPECT_NE(Log().find("Own items: 2 items, 0 delisting times, 2 failures"), std::string::npos)
        << Log();
    EXPECT_NE(Log().find("--cookie-file"), std::string::npos) << Log();
}

TEST_F(BatchRunTest, AFolderThatCannotBeWrittenStopsBeforeAnyRequest) {
    const std::filesystem::path file = out.Path() / "a-file";
    { std::ofstream(file) << "x"; }
    plan.keywords = {"连衣裙"};
    for (const std::filesystem::path& folder : {file / "sub", file}) {
        SCOPED_TRACE(folder.string());
        plan.outDir = folder;
        EXPECT_EQ(Run(), batch::kExitRunError);
        EXPECT_NE(Log().find("delist-planner batch: cannot"), std::string::npos) << Log();
    }
    EXPECT_TRUE(sim.RequestLog().empty());
}

TEST_F(BatchRunTest, FilesAreWrittenWholeOrNotAtAll) {
    const std::filesystem::path path = out.Path() / "f.csv";
    EXPECT_EQ(batch::WriteFileAtomically(path, "new"), "");
    EXPECT_EQ(ReadFileBytes(path), "new");
    EXPECT_NE(batch::WriteFileAtomically(out.Path() / "missing" / "f.csv", "x"), "");
    // Nothing but the file itself is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(out.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace dp::tests
