#pragma once
// Two collections of one keyword side by side: which competitors came, which
// went, whose delisting time moved in the week, and how the summed payments
// of each weekday-and-hour slot changed.
#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "store/Collection.h"

namespace dp {

struct MovedItem {
    CollectedItem older;
    CollectedItem newer;
};

// [weekday: 0 = Monday .. 6 = Sunday][hour 0..23]
using WeekSlots = std::array<std::array<double, 24>, 7>;

struct CollectionComparison {
    std::vector<CollectedItem> added;  // in the newer collection only
    std::vector<CollectedItem> gone;   // in the older collection only
    std::vector<MovedItem> moved;      // in both, delisting at another moment of the week
    WeekSlots older{};                 // summed payments per slot
    WeekSlots newer{};
    WeekSlots difference{};  // newer minus older
};

// The same competitor in two collections: the same item id, or the same
// address for an item without an id.
std::string ItemKey(const CollectedItem& item);

// The slot sums of the items with a found delisting time.
WeekSlots WeekSlotsOf(const std::vector<CollectedItem>& items);

// How a collection was made: "全网/人气/前3页".
std::string ConditionsText(const CollectionInfo& info);
// "" when both were collected with the same source, order and page count,
// else "两次采集的条件不同：<newer's conditions> 与 <older's>": their
// items and sums then differ for that reason too.
std::string ConditionsDifferText(const CollectionInfo& older, const CollectionInfo& newer);

// Why two collections have nothing to compare, or "" when they have:
// the same collection twice, or a collection and an import of the same rows
// (the window's export read back), whose comparison would only look empty.
std::string NothingToCompareText(const Collection& older, const Collection& newer);

// Lists keep the order of the collection they come from; an item listed twice
// in one collection counts once, at its first place. The seller's own items
// (`ownIds`) are no competitors: they are left out of the lists and sums.
CollectionComparison CompareCollections(const Collection& older, const Collection& newer,
                                        const std::unordered_set<std::string>& ownIds = {});

}  // namespace dp
