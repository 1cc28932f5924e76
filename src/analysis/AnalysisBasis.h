#pragma once
// What an analysis counted, named in one line for the page and its exports:
// the keywords, the number of items, when they were collected and by which
// source and order.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/SlotAnalysis.h"
#include "table/ItemTable.h"
#include "text/DateTime.h"

namespace dp {

// The search behind counted rows.
struct BasisPress {
    std::string keyword;  // empty when not known
    int source = 0;       // 1 全网, 2 天猫, 0 not known
    int sort = 0;         // 1 人气, 2 销量, 0 not known
    std::optional<DateTime> collected;
};

// "依据：连衣裙、半身裙 · 248 件 · 12-13 17:40 采集 · 全网/人气". `presses`
// are the searches of the counted rows in table order, repeats allowed; each
// keyword, time and source/order is named once, in order of first appearance.
std::string AnalysisBasisText(const std::vector<BasisPress>& presses, int countedItems);

// The basis line of `analysis`, whose rows (by index) came from the searches
// `origins`; `collectedAt` holds when each press (by serial) collected. The
// seller's own items found among the rows, which the analysis left out of the
// competition, are named at its end.
std::string AnalysisBasisLine(const SlotAnalysis& analysis, const std::vector<RowOrigin>& origins,
                              const std::map<uint64_t, DateTime>& collectedAt);

// For each analysed row (by index), whether some cell of the analysis counted it.
std::vector<bool> CountedRows(const SlotAnalysis& analysis, size_t rowCount);

}  // namespace dp
