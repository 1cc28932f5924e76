/*
 * Records each press's choices and reserved rows as a PressListener, and turns them into
 * collections to save when the caller takes them. PressStarted, or Begin directly, appends under
 * the mutex. TakeEnded empties the list in one swap and reads the table only after that, so a
 * press begun during the read waits for the next take.
 */
#include "press/PressRecorder.h"

#include <chrono>

#include "text/Clock.h"

namespace dp {

std::vector<CollectedItem> ItemsOfRows(const ItemTable& table, const std::vector<RowId>& rows) {
    std::vector<CollectedItem> items;
    items.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // A negative position means the row has left the table since the press reserved it.
        const int position = table.PositionOf(rows[i]);
        if (position < 0)
            continue;
        const ItemRow cells = table.Row(position);
        bool empty = true;
        for (const std::string& cell : cells)
            empty = empty && cell.empty();
        if (!empty)
            items.push_back(CollectedItemOf(cells, static_cast<int>(i) + 1));
    }
    return items;
}

void PressRecorder::PressStarted(uint64_t, const CollectRequest& request,
                                 const std::vector<RowId>& rows) {
    // A press that reserved no rows is never recorded.
    if (rows.empty())
        return;
    CollectionInfo info;
    info.keyword = request.keyword;
    info.source = request.source;
    info.sort = request.sort;
    info.pages = request.pages;
    info.startedUnix = UnixNow();
    Begin(std::move(info), rows);
}

void PressRecorder::Begin(CollectionInfo info, std::vector<RowId> rows) {
    std::lock_guard lock(m_mutex);
    m_presses.push_back({std::move(info), std::move(rows)});
}

std::vector<Collection> PressRecorder::TakeEnded(const ItemTable& table, int64_t endedUnix) {
    std::vector<Press> presses;
    {
        std::lock_guard lock(m_mutex);
        // The lock covers only the swap, so other threads can call Begin and Pending while the
        // table is being read.
        presses.swap(m_presses);
    }
    std::vector<Collection> collections;
    for (Press& press : presses) {
        Collection collection;
        collection.info = std::move(press.info);
        collection.info.endedUnix = endedUnix;
        collection.items = ItemsOfRows(table, press.rows);
        // A press with no items left is dropped here for good, since the swap already removed it.
        if (collection.items.empty())
            continue;
        collection.info.itemCount = static_cast<int>(collection.items.size());
        collection.info.foundCount = CountFound(collection.items);
        collections.push_back(std::move(collection));
    }
    return collections;
}

int PressRecorder::Pending() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_presses.size());
}

}  // namespace dp
