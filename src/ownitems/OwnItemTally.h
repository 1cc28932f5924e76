#pragma once
// How the seller's own items stand after their lookups, counted one way for
// the window, the batch command and the plan.
#include <string>
#include <vector>

#include "plan/DelistPlan.h"

namespace dp {

// An item "has a time" when its text is a time that parses; a failure text,
// an empty cell or anything else is no time.
bool HasDelistTime(const std::string& delistText);

struct OwnItemTally {
    int items = 0;
    int withTime = 0;
    int failed = 0;  // a lookup failure text
    int rest = 0;    // neither: never looked up, or stopped before it

    bool operator==(const OwnItemTally&) const = default;
};
OwnItemTally TallyOwnItems(const std::vector<OwnItem>& items);

// Which items "查询下架时间" asks: those without a time or whose time is due
// (LookupDue), or all again.
enum class LookUpWhich { WithoutTime, All };
std::vector<OwnItem> ItemsToLookUp(const std::vector<OwnItem>& items, LookUpWhich which,
                                   const DateTime& now = Now());

}  // namespace dp
