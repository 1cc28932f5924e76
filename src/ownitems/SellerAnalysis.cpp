#include "ownitems/SellerAnalysis.h"

namespace dp {

SlotAnalysis SellerAnalysis(const std::vector<AnalysisRow>& rows, const DateTime& today,
                            AnalysisOptions options, const std::vector<OwnItem>& ownItems) {
    for (const OwnItem& item : ownItems)
        options.ownItemIds.insert(item.itemId);
    SlotAnalysis analysis = AnalyseSlots(rows, today, options);
    const auto own = OwnItemCells(ownItems, analysis.today);
    for (int j = 0; j < kGridDays; ++j)
        for (int h = 0; h < kGridHours; ++h)
            analysis.ownCount[j][h] = static_cast<int>(own[j][h].size());
    return analysis;
}

}  // namespace dp
