#pragma once
// Remembers each press of the collect button (its choices and its rows) until
// its work has ended, then gives it as a collection to save: the rows as they
// stand, failures included. Rows cleared away meanwhile are simply missing.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "press/PressListener.h"
#include "store/Collection.h"
#include "table/ItemTable.h"

namespace dp {

class PressRecorder : public PressListener {
  public:
    // Begins the press with its choices, started now.
    void PressStarted(uint64_t serial, const CollectRequest& request,
                      const std::vector<RowId>& rows) override;

    // A press that reserved `rows` (in their order) with these choices.
    void Begin(CollectionInfo info, std::vector<RowId> rows);
    // Every press begun and not yet taken, with its items as the table holds
    // them now and `endedUnix` as its end. Presses whose rows are all empty
    // or gone give no collection.
    std::vector<Collection> TakeEnded(const ItemTable& table, int64_t endedUnix);
    int Pending() const;

  private:
    struct Press {
        CollectionInfo info;
        std::vector<RowId> rows;
    };
    mutable std::mutex m_mutex;
    std::vector<Press> m_presses;
};

// The items of the given rows: rows that are gone or wholly empty are left out.
std::vector<CollectedItem> ItemsOfRows(const ItemTable& table, const std::vector<RowId>& rows);

}  // namespace dp
