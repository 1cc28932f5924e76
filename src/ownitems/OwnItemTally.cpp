/*
 * Counts the seller's own items by the state of their delist text and picks which of them to look
 * up.
 */
#include "ownitems/OwnItemTally.h"

#include "table/LookupFailure.h"
#include "text/DateTime.h"

namespace dp {

bool HasDelistTime(const std::string& delistText) {
    // A text whose conversion equals EarliestDateTime counts as no time.
    return !(TextToDateTime(delistText) == EarliestDateTime());
}

OwnItemTally TallyOwnItems(const std::vector<OwnItem>& items) {
    OwnItemTally tally;
    tally.items = static_cast<int>(items.size());
    for (const OwnItem& item : items) {
        // A parsable time is tested first, so a text is counted as failed only when it is not a
        // time.
        if (HasDelistTime(item.delistText))
            ++tally.withTime;
        else if (IsLookupFailure(item.delistText))
            ++tally.failed;
        else
            ++tally.rest;
    }
    return tally;
}

std::vector<OwnItem> ItemsToLookUp(const std::vector<OwnItem>& items, LookUpWhich which,
                                   const DateTime& now) {
    // All copies every item and ignores now.
    if (which == LookUpWhich::All)
        return items;
    std::vector<OwnItem> asked;
    for (const OwnItem& item : items)
        if (LookupDue(item, now))
            asked.push_back(item);
    return asked;
}

}  // namespace dp
