#pragma once
// The seller's analysis: the competitors' grid with the seller's own items
// left out of it, and their cells filled with the own items that delist
// there. The analysis page, its plan and the batch files all take it from here.
#include <vector>

#include "analysis/SlotAnalysis.h"
#include "plan/DelistPlan.h"

namespace dp {

SlotAnalysis SellerAnalysis(const std::vector<AnalysisRow>& rows, const DateTime& today,
                            AnalysisOptions options, const std::vector<OwnItem>& ownItems);

}  // namespace dp
