/*
 * Picks the rows that need a delisting time, marks them in flight under a mutex, and runs each
 * claimed row on a pool of ten workers. Each job runs DelistLookup unless the run is already
 * cancelled, then releases the row and reports its result through `ended`. Callers must Claim rows
 * before passing them to Post.
 */
#include "lookup/LookupDispatch.h"

#include "table/LookupFailure.h"

namespace dp {

namespace {
constexpr int16_t kLookupWorkers = 10;
}  // namespace

bool NeedsLookup(const ItemRow& row) {
    const std::string& t = row[kColDelist];
    if (!(t.empty() || IsLookupFailure(t)))
        return false;
    // A row with neither an address nor an item id is skipped even when its cell is empty or holds
    // a failure text.
    return !(row[kColAddress].empty() && row[kColItemId].empty());
}

std::vector<RowId> RowsToLookUp(const ItemTable& table) {
    std::vector<RowId> rows;
    table.ReadRows([&](RowId id, const ItemRow& cells, const RowOrigin&) {
        if (NeedsLookup(cells))
            rows.push_back(id);
    });
    return rows;
}

LookupDispatch::~LookupDispatch() {
    Close();
}

std::vector<RowId> LookupDispatch::Claim(const std::vector<RowId>& rows) {
    std::vector<RowId> claimed;
    std::lock_guard lock(m_mutex);
    for (RowId id : rows) {
        // insert reports false for a row already in flight, so duplicates and rows of an earlier
        // dispatch are left out.
        if (m_inFlight.insert(id).second)
            claimed.push_back(id);
    }
    return claimed;
}

void LookupDispatch::Release(RowId row) {
    std::lock_guard lock(m_mutex);
    m_inFlight.erase(row);
}

std::vector<RowId> LookupDispatch::NotInFlight(const std::vector<RowId>& rows) const {
    std::vector<RowId> out;
    std::lock_guard lock(m_mutex);
    for (RowId id : rows) {
        if (m_inFlight.count(id) == 0)
            out.push_back(id);
    }
    return out;
}

int LookupDispatch::InFlight() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_inFlight.size());
}

void LookupDispatch::Post(std::vector<RowId> claimed, std::shared_ptr<LookupRun> run, Ended ended) {
    // Shared, so every task reads the same list by its key.
    auto rows = std::make_shared<const std::vector<RowId>>(std::move(claimed));
    std::lock_guard poolLock(m_poolMutex);
    if (!m_pool)
        m_pool = std::make_unique<WorkerPool>();
    // The workers reach this object only while it lives: its Close joins them.
    m_pool->Create(
        [this, rows, run, ended](int32_t key, int32_t) {
            // The key is the row's index in `rows`, as posted below.
            const RowId id = (*rows)[static_cast<size_t>(key)];
            const LookupResult result = run->cancel->Cancelled()
                                            ? LookupResult::Stopped
                                            : DelistLookup(m_context, id, run.get());
            // Released before `ended`, so the callback sees the row out of flight and may claim it
            // again.
            Release(id);
            ended(id, result);
        },
        kLookupWorkers);
    for (size_t i = 0; i < rows->size(); ++i) {
        // A negative return means the index was not queued.
        if (m_pool->Post(static_cast<int32_t>(i)) < 0) {
            // Not queued: the row stays eligible for the next dispatch.
            Release((*rows)[i]);
            ended((*rows)[i], LookupResult::NotQueued);
        }
    }
}

void LookupDispatch::Close() {
    std::unique_ptr<WorkerPool> pool;
    {
        std::lock_guard poolLock(m_poolMutex);
        // Taken out under the lock and destroyed outside it, so joining the workers does not hold
        // m_poolMutex.
        pool = std::move(m_pool);
    }
    pool.reset();
}

}  // namespace dp
