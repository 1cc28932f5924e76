#pragma once
// The seller's analysis: the competitors' grid with the seller's own items
// left out of it, and their cells filled with the own items that delist
// there. The analysis page, its plan and the batch files all take it from here.
//
// The grid, its scores and the plan count the competitors only: an own item
// is measured against them. The recommendations are for a new item, which
// meets the shop's own items as well: they are picked from scores that count
// each own item in its cell, with its own payments when the rows hold it,
// else with the competitors' mean.
#include <string>
#include <vector>

#include "analysis/SlotAnalysis.h"
#include "plan/DelistPlan.h"

namespace dp {

SlotAnalysis SellerAnalysis(const std::vector<AnalysisRow>& rows, const DateTime& now,
                            AnalysisOptions options, const std::vector<OwnItem>& ownItems);

// "；本店已有2件在此时段下架" for a recommended cell that holds own items, else "".
std::string OwnItemsNote(const SlotAnalysis& analysis, const Recommendation& pick);

}  // namespace dp
