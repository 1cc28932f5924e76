#pragma once
// Whether a plan still holds: it is out of date exactly when what it was
// made from changed (the competitors' grid, the own items or their times)
// or its first relist moment comes too close to act on, never because the
// seller looked at another page.
#include <string>
#include <vector>

#include "analysis/GridKey.h"
#include "plan/DelistPlan.h"

namespace dp {

enum class PlanChange {
    None,
    List,        // items added, removed or retitled
    Lookup,      // a time found or changed
    Collection,  // the competitors' rows changed (a collection, an import, a history entry)
    Settings,    // the analysis weighs them otherwise (buying activity, once-only counting)
    RelistDue,   // a relist moment is past or less than kRelistLeadMinutes ahead
};

// The first change found, in the order of the enum.
PlanChange PlanChangeSince(const DelistPlan& plan, const GridKey& grid,
                           const std::vector<OwnItem>& items, const DateTime& now);

// The earliest relist moment of the plan minus the lead: when it goes out
// of date by itself (EarliestDateTime() without a relist).
DateTime PlanDueAt(const DelistPlan& plan);

// Why a plan is out of date, as the mark and the refusals say it:
// "我的宝贝列表改了" ...; "" for None.
std::string PlanChangeText(PlanChange change);

}  // namespace dp
