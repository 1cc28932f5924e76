// What the seller can type or click: huge, foreign or control-character
// keywords, clicks and exports on an empty table, and fifty presses in a row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "collect/CollectJob.h"
#include "collect/KeywordEncoding.h"
#include "listops/ColumnSort.h"
#include "listops/CsvExport.h"
#include "lookup/LookupDispatch.h"
#include "press/WorkOutcome.h"
#include "reliability/GroundTruth.h"
#include "reliability/ProcessFigures.h"
#include "support/SimSession.h"
#include "text/Cp936.h"
#include "text/Number.h"

namespace dp::tests {
namespace {

// The q= value of every search request the marketplace received.
std::vector<std::string> SearchQueries(const SimSession& s) {
    std::vector<std::string> values;
    for (const sim::RequestRecord& r : s.Requests("/search")) {
        const auto at = r.query.find("&q=");
        const auto end = r.query.find('&', at + 3);
        values.push_back(at == std::string::npos ? "" : r.query.substr(at + 3, end - at - 3));
    }
    return values;
}

struct KeywordCase {
    const char* name;
    std::string keyword;  // as the window hands it over
    std::string onWire;   // the q= value the marketplace must see
};

std::vector<KeywordCase> KeywordCases() {
    std::string longKeyword;
    for (int i = 0; i < 10'000; ++i)
        longKeyword += i % 2 ? "裙" : "衣";
    // Characters code page 936 lacks (an emoji, Thai, Hangul jamo) become "?"
    // as the keyword is written in GBK for the address, and go out as %3F.
    const std::string foreign = "😀连衣裙ก\u1100";
    return {
        {"10,000 characters", longKeyword, PercentEncode(Utf8ToGbkText(longKeyword))},
        {"characters code page 936 lacks", foreign, "%3F%C1%AC%D2%C2%C8%B9%3F%3F"},
        {"control characters", std::string("a\tb\r\nX-Injected: 1\x01\x7f"),
         "%61%09%62%0D%0A%58%2D%49%6E%6A%65%63%74%65%64%3A%20%31%01%7F"},
    };
}

TEST(SellerInput, OddKeywordsReachTheMarketplacePercentEncodedAndThePressEnds) {
    for (const KeywordCase& c : KeywordCases()) {
        SCOPED_TRACE(c.name);
        SimSession s;
        s.window->SetKeyword(c.keyword);
        s.window->SetChoices(1, 1, 1);
        Figures f;
        s.Press();
        ASSERT_TRUE(s.WaitForCompletion());
        f.Print(std::string("seller keyword, ") + c.name);

        const auto queries = SearchQueries(s);
        ASSERT_EQ(queries.size(), 1u);
        EXPECT_EQ(queries[0], c.onWire);
        // Nothing of the keyword became a header of the request.
        const auto requests = s.Requests("/search");
        for (const auto& [name, value] : requests.at(0).headers)
            EXPECT_NE(name, "X-Injected");
        // The marketplace's items for that keyword as it received it, in the
        // page's own rows.
        const auto items = s.sim.SearchItems(GbkToUtf8(Utf8ToGbkText(c.keyword)), 1, 1, 0);
        ASSERT_FALSE(items.empty());
        for (size_t i = 0; i < items.size() && i < 48; ++i) {
            EXPECT_EQ(s.table.Cell(static_cast<int>(i), kColItemId), items[i].id);
            EXPECT_TRUE(RowAgrees(s.table.Row(static_cast<int>(i)), s.sim));
        }
    }
}

TEST(SellerInput, HeaderClicksOnAnEmptyTableChangeNothing) {
    ItemTable table;
    ColumnSorter sorter;
    for (int column : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1000}) {
        sorter.OnHeaderClicked(table, column);
        sorter.OnHeaderClicked(table, column);
    }
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(sorter.Clicks(), 24u);
    // Reserved rows that no page filled sort as well.
    table.AppendEmptyRows(136);
    for (int column = 0; column < kItemColumnCount; ++column)
        sorter.OnHeaderClicked(table, column);
    EXPECT_EQ(table.Snapshot(), std::vector<ItemRow>(136));
}

TEST(SellerInput, ExportingAnEmptyTableWritesTheHeaderAlone) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("dp-reliability-empty-" + std::to_string(::getpid()) + ".csv");
    ItemTable table;
    const ExportResult result = ExportCsv(table, path);
    ASSERT_TRUE(result.ok) << result.errorText;
    std::ifstream file(path, std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(content, Utf8ToGbkText(CsvHeader()));
    std::filesystem::remove(path);
}

// Fifty presses as fast as the UI thread takes them, with the lookups on.
// Each press's block of rows holds its own pages' items and nothing else;
// every job and lookup ends, and completion is announced.
TEST(SellerInput, FiftyQuickPressesKeepTheirBlocksApartAndAllEnd) {
    SimSession s;
    // One keyword: a page job reads the keyword when its thread starts, so a
    // keyword typed right after a press could still reach that press's jobs.
    const std::string keyword = "连衣裙";
    s.window->SetKeyword(keyword);
    struct Press {
        std::string keyword;
        int source, sort, pages, firstRow;
    };
    std::vector<Press> presses;
    const int threadsBefore = ThreadCount();
    Figures f;
    for (int n = 0; n < 50; ++n) {
        Press p{keyword, 1 + n % 2, 1 + (n / 2) % 2, 1 + n % 3, 0};
        s.window->SetChoices(p.source, p.sort, p.pages);
        p.firstRow = s.table.RowCount();
        s.Press();
        presses.push_back(p);
    }
    const int peakThreadsSoon = ThreadCount();
    ASSERT_TRUE(s.WaitForCompletion(std::chrono::seconds(240)));
    f.Print("fifty quick presses, to completion");
    std::printf("FIGURE fifty quick presses: threads before %d, soon after %d, after %d\n",
                threadsBefore, peakThreadsSoon, ThreadCount());

    const ItemTable& table = s.table;
    int expectedRows = 0;
    for (const Press& p : presses)
        expectedRows += ReservedRows(p.source, p.sort, p.pages);
    ASSERT_EQ(table.RowCount(), expectedRows);
    for (size_t n = 0; n < presses.size(); ++n) {
        const Press& p = presses[n];
        SCOPED_TRACE(testing::Message() << "press " << n);
        for (int page = 1; page <= p.pages; ++page) {
            const auto items = s.sim.SearchItems(p.keyword, p.source, p.sort, (page - 1) * 44);
            const int offset = PageOffset(p.source, p.sort, page);
            const int run = PageRunLength(p.source, p.sort, page);
            for (int i = 0; i < run; ++i) {
                const int row = p.firstRow + offset + i;
                const ItemRow cells = table.Row(row);
                if (i >= static_cast<int>(items.size())) {
                    EXPECT_EQ(cells, ItemRow{});
                    continue;
                }
                ASSERT_EQ(cells[kColItemId], items[i].id) << "row " << row;
                ASSERT_EQ(cells[kColNumber], IntegerToText(row + 1));
                ASSERT_EQ(cells[kColPage], IntegerToText(page));
                ASSERT_TRUE(RowAgrees(cells, s.sim)) << "row " << row;
                // Nothing failed, so every lookup found the time.
                ASSERT_FALSE(cells[kColDelist].empty()) << "row " << row;
            }
        }
    }
    EXPECT_GE(s.window->MessageCount(CompletionText()), 1);
    EXPECT_EQ(s.window->FlagHistory().back(), "已结束");
    EXPECT_FALSE(s.runner->Running());
    EXPECT_EQ(s.runner->LookupsInFlight(), 0);
}

}  // namespace
}  // namespace dp::tests
