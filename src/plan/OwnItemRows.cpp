/*
 * Moves own items into an ItemTable and back: PutOwnItemRows lays out one numbered row per item
 * with its lookup address, the lookups write the delist column, LookedUpTimes collects the filled
 * cells by id, and WithTimes merges them into a returned copy of the items.
 */
#include "plan/OwnItemRows.h"

#include <unordered_map>

#include "plan/OwnItemText.h"

namespace dp {

std::vector<RowId> PutOwnItemRows(ItemTable& table, const std::vector<OwnItem>& items,
                                  const std::string& searchHost) {
    // Emptying first makes the returned row ids line up with `items` by index; the number column
    // is 1-based, so the third item shows 3.
    table.DeleteAllRows();
    const std::vector<RowId> rows = table.AppendEmptyRows(static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        table.SetCellById(rows[i], kColNumber, std::to_string(i + 1));
        table.SetCellById(rows[i], kColTitle, items[i].title);
        table.SetCellById(rows[i], kColItemId, items[i].itemId);
        table.SetCellById(rows[i], kColAddress, OwnItemAddress(searchHost, items[i].itemId));
    }
    return rows;
}

std::vector<std::pair<std::string, std::string>> LookedUpTimes(const ItemTable& table) {
    std::vector<std::pair<std::string, std::string>> times;
    table.ReadRows([&times](RowId, const ItemRow& cells, const RowOrigin&) {
        // An empty delist cell marks a row the lookups never wrote.
        if (!cells[kColDelist].empty())
            times.emplace_back(cells[kColItemId], cells[kColDelist]);
    });
    return times;
}

std::vector<OwnItem> WithTimes(std::vector<OwnItem> items,
                               const std::vector<std::pair<std::string, std::string>>& times,
                               const DateTime& foundAt) {
    // If `times` names an id twice, the range constructor keeps the first pair.
    const std::unordered_map<std::string, std::string> found(times.begin(), times.end());
    for (OwnItem& item : items) {
        const auto it = found.find(item.itemId);
        if (it == found.end() || it->second.empty())
            continue;
        // A text counts as a time when TextToDateTime gives anything but EarliestDateTime; any
        // other text is a failure message.
        const bool isTime = !(TextToDateTime(it->second) == EarliestDateTime());
        if (isTime) {
            item.delistText = it->second;
            item.foundAt = foundAt;
            item.failure.clear();
        } else if (!(TextToDateTime(item.delistText) == EarliestDateTime())) {
            item.failure = it->second;
        } else {
            item.delistText = it->second;
            item.failure.clear();
        }
    }
    return items;
}

}  // namespace dp
