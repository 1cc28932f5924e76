/*
 * Builds the seller's analysis by handing AnalyseSlots the own item ids through the options, then
 * filling each cell's ownCount from OwnItemCells. When any own item has a cell and competitors
 * were counted, the picks are chosen again from cell sums that add each own item's payments.
 * OwnItemsNote then reads ownCount for a chosen cell.
 */
#include "ownitems/SellerAnalysis.h"

#include <unordered_map>

#include "text/Number.h"

namespace dp {

namespace {

// The recommendations for a new item: the own items counted as competitors.
std::vector<Recommendation> PicksBesideOwnItems(const SlotAnalysis& analysis,
                                                const std::vector<AnalysisRow>& rows,
                                                const std::vector<OwnItem>& ownItems,
                                                const SlotWeek<std::vector<int>>& own, int picks) {
    // An own item's payments as the latest press that listed it gave them.
    std::unordered_map<std::string, const AnalysisRow*> listed;
    for (const AnalysisRow& row : rows) {
        // emplace keeps the first row for an id. A later row replaces it when its press is equal
        // or newer, so ties go to the row that comes later.
        auto [it, added] = listed.emplace(row.itemId, &row);
        if (!added && row.press >= it->second->press)
            it->second = &row;
    }
    // Callers reach this only with countedItems > 0, so the division is defined. Example: totalSum
    // 300 over 4 items gives a mean of 75.
    const double mean = analysis.totalSum / analysis.countedItems;
    SlotWeek<double> sums{};
    for (int j = 0; j < kGridDays; ++j) {
        for (int h = 0; h < kGridHours; ++h) {
            sums[j][h] = analysis.cells[j][h].sum;
            for (int i : own[j][h]) {
                const auto it = listed.find(ownItems[static_cast<size_t>(i)].itemId);
                // An own item that no row lists counts with the competitors' mean payments.
                sums[j][h] += it != listed.end() ? it->second->payments : mean;
            }
        }
    }
    SlotWeek<double> competition{};
    SlotWeek<double> score{};
    ScoreSlots(sums, analysis.profile, competition, score);
    return PickSlots(score, analysis.profile, picks);
}

}  // namespace

SlotAnalysis SellerAnalysis(const std::vector<AnalysisRow>& rows, const DateTime& now,
                            AnalysisOptions options, const std::vector<OwnItem>& ownItems) {
    for (const OwnItem& item : ownItems)
        options.ownItemIds.insert(item.itemId);
    SlotAnalysis analysis = AnalyseSlots(rows, now, options);
    const auto own = OwnItemCells(ownItems, analysis.today);
    bool anyOwn = false;
    for (int j = 0; j < kGridDays; ++j) {
        for (int h = 0; h < kGridHours; ++h) {
            analysis.ownCount[j][h] = static_cast<int>(own[j][h].size());
            anyOwn = anyOwn || !own[j][h].empty();
        }
    }
    // Without own cells or counted competitors, the picks from AnalyseSlots stand unchanged.
    if (anyOwn && analysis.countedItems > 0)
        analysis.picks = PicksBesideOwnItems(analysis, rows, ownItems, own, options.picks);
    return analysis;
}

std::string OwnItemsNote(const SlotAnalysis& analysis, const Recommendation& pick) {
    // Columns are 1-based, so column 1 reads index 0.
    const int own = analysis.ownCount[pick.column - 1][pick.hour];
    if (own == 0)
        return {};
    return "；本店已有" + IntegerToText(own) + "件在此时段下架";
}

}  // namespace dp
