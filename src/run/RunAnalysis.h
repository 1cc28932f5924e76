#pragma once
// The analysis of a run's rows in memory: the competitors' grid with the
// seller's own items left out, the line that names its basis, and the plan
// of the own items at one moment. The batch files, the watch's report and
// the window's plan all come from these.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/SlotAnalysis.h"
#include "plan/DelistPlan.h"
#include "run/AnalysisSettings.h"
#include "table/ItemTable.h"

namespace dp {

struct RunAnalysis {
    SlotAnalysis analysis;
    std::string basis;               // the files' basis line
    std::optional<DelistPlan> plan;  // with own items only
};

// `rows` in table order, each with the serial of its press, so the once-only
// count lets a later press's row win; `pressTimes` when each press was made.
RunAnalysis AnalyseRun(const std::vector<TableRow>& rows,
                       const std::map<uint64_t, DateTime>& pressTimes,
                       const std::vector<OwnItem>& ownItems, const AnalysisSettings& settings,
                       const DateTime& now, const PlanTargets& lastTargets = {});

}  // namespace dp
