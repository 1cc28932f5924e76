/*
 * Turns the rows of an imported export into collections, one per pair of keyword and collection
 * start time, in the order the file first names each pair. A map from that pair to an index in the
 * output vector sends each later row of the same pair to its collection. The row's items are
 * appended in order.
 */
#include "listops/ImportedCollections.h"

#include <algorithm>
#include <map>
#include <utility>

#include "text/DateTime.h"
#include "text/Number.h"

namespace dp {

std::vector<Collection> ImportedCollections(const std::vector<ImportedRow>& rows,
                                            const std::string& fileName) {
    std::vector<Collection> collections;
    // The index stays valid because the vector only grows and entries are never removed.
    std::map<std::pair<std::string, int64_t>, size_t> byOrigin;
    for (const ImportedRow& row : rows) {
        if (row.keyword.empty() || row.collected.empty())
            continue;
        const DateTime at = TextToDateTime(row.collected);
        // EarliestDateTime is what an unreadable time text compares equal to here, so such rows
        // are dropped.
        if (at == EarliestDateTime())
            continue;
        const int64_t unix = UnixSecondsFromMarketTime(at);
        // emplace leaves an existing key untouched, so a repeated pair reuses the index stored
        // when it was first seen.
        const auto [entry, added] =
            byOrigin.emplace(std::pair(row.keyword, unix), collections.size());
        if (added) {
            Collection collection;
            collection.info.keyword = row.keyword;
            collection.info.startedUnix = unix;
            collection.info.endedUnix = unix;
            collection.info.importedFrom = fileName;
            collections.push_back(std::move(collection));
        }
        Collection& collection = collections[entry->second];
        const int page = static_cast<int>(TextToInteger(row.cells[kColPage]));
        // Keeps the highest page seen, held within 1 to 3: pages 2 then 3 give 3, and a page 5
        // also gives 3.
        collection.info.pages = std::clamp(std::max(collection.info.pages, page), 1, 3);
        // Item numbers are 1-based positions within their own collection.
        collection.items.push_back(
            CollectedItemOf(row.cells, static_cast<int>(collection.items.size()) + 1));
    }
    return collections;
}

}  // namespace dp
