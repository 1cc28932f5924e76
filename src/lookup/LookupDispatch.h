#pragma once
// The lookup phase: which rows need a delisting time, and the pools of ten
// workers that look them up. Every dispatch makes a new pool current; the
// one it replaces finishes its queue and ends. A row is in flight from its
// claim until its lookup has ended, and is never queued twice meanwhile.
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "lookup/DelistLookup.h"
#include "pool/WorkerPool.h"
#include "table/ItemTable.h"

namespace dp {

// Whether a row is looked up: column 6 is "", "连接错误！" or "错误时间！",
// and the row holds an item (an unused reserved row has nothing to look up).
bool NeedsLookup(const ItemRow& row);

// The rows of the table that need a lookup, in ascending order, read in one
// step.
std::vector<RowId> RowsToLookUp(const ItemTable& table);

class LookupDispatch {
  public:
    explicit LookupDispatch(LookupContext context) : m_context(context) {}
    // Close().
    ~LookupDispatch();
    LookupDispatch(const LookupDispatch&) = delete;
    LookupDispatch& operator=(const LookupDispatch&) = delete;

    // The rows of `rows` not in flight, now marked in flight, in order.
    std::vector<RowId> Claim(const std::vector<RowId>& rows);

    // Called once for every claimed row when its lookup has ended, on the
    // worker that ran it (or on the caller of Post for a row it could not
    // queue: NotQueued). The row is out of flight by then.
    using Ended = std::function<void(RowId, LookupResult)>;
    // Looks up the claimed rows, in their order, on a new pool of ten workers.
    void Post(std::vector<RowId> claimed, std::shared_ptr<LookupRun> run, Ended ended);

    int InFlight() const;
    // The rows of `rows` not in flight, in order.
    std::vector<RowId> NotInFlight(const std::vector<RowId>& rows) const;
    // Stops every pool and joins its threads; running lookups end once their
    // run is cancelled (the caller cancels first). Not from a worker.
    void Close();

  private:
    void Release(RowId row);

    LookupContext m_context;
    mutable std::mutex m_mutex;
    std::unordered_set<RowId> m_inFlight;
    std::mutex m_poolMutex;
    std::unique_ptr<WorkerPool> m_pool;
};

}  // namespace dp
