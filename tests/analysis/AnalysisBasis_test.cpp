// The basis line names each keyword, time and search once, in the order the
// counted rows bring them, and the number of counted items.
#include "analysis/AnalysisBasis.h"

#include <gtest/gtest.h>

#include "text/Cp936.h"

namespace dp::tests {
namespace {

// Bundles a keyword, source and sort codes and an optional collection moment into one press;
// std::nullopt marks rows whose collection time is unknown, as with an imported file.
BasisPress Press(const char* keyword, int source, int sort, std::optional<DateTime> when) {
    return {keyword, source, sort, when};
}

// The cases trace the rules: repeated keywords, times and searches are named once, and an empty
// keyword is named only when no other keyword exists. A nullopt time alone reads 采集时间不详, while
// beside a known time it adds a separate note. Only presses with a time contribute a search, and
// with no presses only the keyword placeholder and the count remain.
TEST(AnalysisBasis, NamesWhatWasCounted) {
    const DateTime t1 = MakeDateTime(2026, 12, 13, 17, 40, 12);
    const DateTime t2 = MakeDateTime(2026, 12, 13, 17, 52);
    const struct {
        const char* name;
        std::vector<BasisPress> presses;
        int counted;
        const char* expected;
    } cases[] = {
        {"two keywords of one search",
         {Press("连衣裙", 1, 1, t1), Press("连衣裙", 1, 1, t1), Press("半身裙", 1, 1, t1)},
         248,
         "依据：连衣裙、半身裙 · 248 件 · 12-13 17:40 采集 · 全网/人气"},
        {"two times and two searches",
         {Press("连衣裙", 1, 1, t1), Press("连衣裙", 2, 2, t2)},
         2,
         "依据：连衣裙 · 2 件 · 12-13 17:40、12-13 17:52 采集 · 全网/人气、天猫/销量"},
        {"rows of an imported file",
         {Press("", 0, 0, std::nullopt)},
         1,
         "依据：（无关键词） · 1 件 · 采集时间不详"},
        {"a press and an imported file",
         {Press("连衣裙", 1, 2, t1), Press("", 0, 0, std::nullopt)},
         2,
         "依据：连衣裙 · 2 件 · 12-13 17:40 采集 · 另有采集时间不详的行 · 全网/销量"},
        {"nothing counted", {}, 0, "依据：（无关键词） · 0 件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnalysisBasisText(c.presses, c.counted), c.expected);
    }
}

// Only the row with a parsed delisting time lands in a cell; the row with a count but no time is
// in no cell, so its flag is false.
TEST(AnalysisBasis, CountedRowsAreThoseOfSomeCell) {
    ItemRow found;
    found[kColCount] = "5";
    found[kColDelist] = "2026-12-13 10:30:00";
    ItemRow failed;
    failed[kColCount] = "9";
    const SlotAnalysis a =
        AnalyseSlots({AnalysisRowOf(found), AnalysisRowOf(failed)}, MakeDateTime(2026, 12, 13));
    EXPECT_EQ(CountedRows(a, 2), (std::vector<bool>{true, false}));
}

// The line of an analysis: the searches of the rows it counted, when each
// press collected, and the seller's own items it left out.
TEST(AnalysisBasis, LineOfAnAnalysisNamesItsSearchesAndTheOwnItemsLeftOut) {
    // Every row shares one delisting time and press 1; the search each row names is taken from
    // origins by index, not from the row itself.
    const auto row = [](const char* id, const char* payments) {
        ItemRow cells;
        cells[kColItemId] = id;
        cells[kColCount] = payments;
        cells[kColDelist] = "2026-12-13 10:30:00";
        return AnalysisRowOf(cells, 1);
    };
    const std::vector<AnalysisRow> rows = {row("111111", "5"), row("222222", "9"),
                                           row("333333", "2")};
    // The third origin's press 2 has no entry in collected, so any line that counts that row also
    // carries the unknown-time note.
    const std::vector<RowOrigin> origins = {
        {"连衣裙", 1, 1, 1}, {"连衣裙", 1, 1, 1}, {"半身裙", 2, 2, 2}};
    const std::map<uint64_t, DateTime> collected = {{1, MakeDateTime(2026, 12, 13, 17, 40)}};
    AnalysisOptions options;
    // Marking 333333 as own drops the third row: 2 items, only 连衣裙's search, and the own item
    // reported at the end as left out.
    options.ownItemIds = {"333333"};
    const SlotAnalysis a = AnalyseSlots(rows, MakeDateTime(2026, 12, 13), options);
    EXPECT_EQ(AnalysisBasisLine(a, origins, collected),
              "依据：连衣裙 · 2 件 · 12-13 17:40 采集 · 全网/人气 · 其中我的宝贝1件，未计入竞品");
    // With no own items all three rows count, which brings in 半身裙, 天猫/销量 and the unknown-time
    // note.
    options.ownItemIds.clear();
    const SlotAnalysis all = AnalyseSlots(rows, MakeDateTime(2026, 12, 13), options);
    EXPECT_EQ(AnalysisBasisLine(all, origins, collected),
              "依据：连衣裙、半身裙 · 3 件 · 12-13 17:40 采集 · 另有采集时间不详的行 · "
              "全网/人气、天猫/销量");
}

}  // namespace
}  // namespace dp::tests
