/*
 * Compares two collections of competitors' listings. Each collection is reduced to its first
 * listing per ItemKey, with own items dropped. The two key maps are then probed against each other
 * for additions, removals and changed delisting moments. Separately, every competitor row, repeats
 * included, has its payments summed into a weekday-by-hour grid, and the newer grid minus the
 * older gives the change. The map pointers point into the collections' item vectors and are used
 * only within the call.
 */
#include "store/CompareCollections.h"

#include <unordered_map>
#include <unordered_set>

#include "text/DateTime.h"
#include "text/Number.h"

namespace dp {

namespace {

struct Slot {
    bool found = false;
    int weekday = 0;  // 0 = Monday
    int hour = 0;
    int64_t secondOfWeek = 0;
};

// Parses the text with TextToDateTime; an EarliestDateTime result counts as no time found, leaving
// found false and the other fields zero.
Slot SlotOf(const std::string& delistTime) {
    Slot slot;
    const DateTime t = TextToDateTime(delistTime);
    if (t == EarliestDateTime())
        return slot;
    slot.found = true;
    // DayOfWeek's value d becomes (d + 5) % 7, so 2 gives 0 and 1 gives 6; the grid's weekday rows
    // depend on this mapping.
    slot.weekday = (DayOfWeek(t) + 5) % 7;
    slot.hour = t.hour;
    // Delisting recurs weekly, so a time seven days on is the same moment.
    slot.secondOfWeek = ((slot.weekday * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
    // secondOfWeek runs from 0 to 604799; Tuesday 09:30:15 gives ((1*24+9)*60+30)*60+15 = 120615,
    // so two times differ only when weekday, hour, minute or second differs.
    return slot;
}

// First occurrence of each competitor's key, in order.
std::vector<const CollectedItem*> Distinct(
    const std::vector<CollectedItem>& items, const std::unordered_set<std::string>& ownIds,
    std::unordered_map<std::string, const CollectedItem*>& byKey) {
    std::vector<const CollectedItem*> order;
    for (const CollectedItem& item : items) {
        // An item without an id can never be an own item, so it always stays a competitor.
        if (!item.itemId.empty() && ownIds.count(item.itemId))
            continue;
        // emplace leaves an existing key untouched, so the map and the order keep the first
        // listing and drop later repeats.
        if (byKey.emplace(ItemKey(item), &item).second)
            order.push_back(&item);
    }
    return order;
}

std::vector<CollectedItem> Competitors(const std::vector<CollectedItem>& items,
                                       const std::unordered_set<std::string>& ownIds) {
    std::vector<CollectedItem> kept;
    for (const CollectedItem& item : items) {
        // Same own-item rule as Distinct, but every repeat of a key is kept, so the slot sums
        // count each listed row.
        if (item.itemId.empty() || !ownIds.count(item.itemId))
            kept.push_back(item);
    }
    return kept;
}

}  // namespace

std::string ItemKey(const CollectedItem& item) {
    // The '@' marks an address key; an item with neither id nor address gets the key '@', so all
    // such items count as one competitor.
    return item.itemId.empty() ? "@" + item.address : item.itemId;
}

WeekSlots WeekSlotsOf(const std::vector<CollectedItem>& items) {
    WeekSlots grid{};
    for (const CollectedItem& item : items) {
        const Slot slot = SlotOf(item.delistTime);
        // Rows whose delisting time did not parse add nothing; the payments text is summed as its
        // TextToNumber value.
        if (slot.found)
            grid[slot.weekday][slot.hour] += TextToNumber(item.payments);
    }
    return grid;
}

std::string ConditionsText(const CollectionInfo& info) {
    return SourceName(info.source) + "/" + SortName(info.sort) + "/" + "前" +
           IntegerToText(info.pages) + "页";
}

std::string ConditionsDifferText(const CollectionInfo& older, const CollectionInfo& newer) {
    if (older.source == newer.source && older.sort == newer.sort && older.pages == newer.pages)
        return {};
    // The newer collection's conditions come first in the message.
    return "两次采集的条件不同：" + ConditionsText(newer) + " 与 " + ConditionsText(older);
}

namespace {

// The same rows as a file keeps them: what an export and its import share
// (the row numbers and pages are read back too, but not always written).
bool SameRows(const std::vector<CollectedItem>& a, const std::vector<CollectedItem>& b) {
    if (a.size() != b.size())
        return false;
    // Rows are compared position by position, so the same rows in another order count as
    // different.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].itemId != b[i].itemId || a[i].address != b[i].address ||
            a[i].title != b[i].title || a[i].price != b[i].price ||
            a[i].payments != b[i].payments || a[i].delistTime != b[i].delistTime)
            return false;
    }
    return true;
}

}  // namespace

std::string NothingToCompareText(const Collection& older, const Collection& newer) {
    // An id of 0 never counts as a match, so two collections that are both at id 0 are not called
    // the same collection.
    if (older.info.id != 0 && older.info.id == newer.info.id)
        return "选中的是同一次采集，没有可以比较的变化。";
    // The newer side's import file name is preferred; with neither side imported, file stays empty
    // and nothing is reported.
    const std::string& file =
        !newer.info.importedFrom.empty() ? newer.info.importedFrom : older.info.importedFrom;
    if (file.empty() || !SameRows(older.items, newer.items))
        return {};
    return "这两次采集的商品完全相同：一次是从“" + file + "”导入的同一份记录，没有可以比较的变化。";
}

CollectionComparison CompareCollections(const Collection& older, const Collection& newer,
                                        const std::unordered_set<std::string>& ownIds) {
    CollectionComparison result;
    std::unordered_map<std::string, const CollectedItem*> olderByKey;
    std::unordered_map<std::string, const CollectedItem*> newerByKey;
    // Distinct fills each map as a side effect, keyed by ItemKey, with pointers into that
    // collection's items.
    const std::vector<const CollectedItem*> olderItems = Distinct(older.items, ownIds, olderByKey);
    const std::vector<const CollectedItem*> newerItems = Distinct(newer.items, ownIds, newerByKey);

    for (const CollectedItem* item : newerItems) {
        const auto match = olderByKey.find(ItemKey(*item));
        if (match == olderByKey.end()) {
            result.added.push_back(*item);
            continue;
        }
        // Both times must parse and differ in secondOfWeek; an item whose time parsed on one side
        // only is neither moved nor added nor gone.
        const Slot was = SlotOf(match->second->delistTime);
        const Slot is = SlotOf(item->delistTime);
        if (was.found && is.found && was.secondOfWeek != is.secondOfWeek)
            result.moved.push_back({*match->second, *item});
    }
    // Gone items keep the older collection's order, while added and moved follow the newer one.
    for (const CollectedItem* item : olderItems) {
        if (!newerByKey.count(ItemKey(*item)))
            result.gone.push_back(*item);
    }
    // With no own ids the item vectors are summed directly, skipping a copy; the sums take every
    // row, repeats included, unlike the lists.
    result.older = WeekSlotsOf(ownIds.empty() ? older.items : Competitors(older.items, ownIds));
    result.newer = WeekSlotsOf(ownIds.empty() ? newer.items : Competitors(newer.items, ownIds));
    for (int d = 0; d < 7; ++d) {
        // Each of the 7 x 24 cells is newer minus older, so a negative cell means fewer summed
        // payments in that slot.
        for (int h = 0; h < 24; ++h)
            result.difference[d][h] = result.newer[d][h] - result.older[d][h];
    }
    return result;
}

}  // namespace dp
