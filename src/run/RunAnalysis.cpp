/*
 * Turns a run's table rows into the seller's analysis. Each row becomes an analysis row that
 * carries its press serial and id. The grid is computed with the settings' options and the own
 * items, and the basis line is drawn from the rows' origins and press times. A delist plan is made
 * only when own items are given.
 */
#include "run/RunAnalysis.h"

#include "analysis/AnalysisBasis.h"
#include "ownitems/SellerAnalysis.h"

namespace dp {

RunAnalysis AnalyseRun(const std::vector<TableRow>& rows,
                       const std::map<uint64_t, DateTime>& pressTimes,
                       const std::vector<OwnItem>& ownItems, const AnalysisSettings& settings,
                       const DateTime& now, const PlanTargets& lastTargets) {
    std::vector<AnalysisRow> analysed;
    std::vector<RowOrigin> origins;
    analysed.reserve(rows.size());
    origins.reserve(rows.size());
    for (const TableRow& row : rows) {
        analysed.push_back(AnalysisRowOf(row.cells, row.origin.press, row.id));
        // The origins are kept in the same order as the analysed rows, for the basis line.
        origins.push_back(row.origin);
    }
    RunAnalysis result;
    // The moment, not only the date: the recommendations name the next time
    // their hour comes after it.
    result.analysis = SellerAnalysis(analysed, now, AnalysisOptionsOf(settings), ownItems);
    result.basis = AnalysisBasisLine(result.analysis, origins, pressTimes);
    if (!ownItems.empty())
        result.plan = MakeDelistPlan(ownItems, result.analysis, now, lastTargets);
    return result;
}

}  // namespace dp
