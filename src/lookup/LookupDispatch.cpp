#include "lookup/LookupDispatch.h"

#include <mutex>
#include <unordered_set>

#include "lookup/DelistLookup.h"
#include "model/LookupFailure.h"
#include "pool/WorkerPool.h"

namespace dp {

namespace {

constexpr int16_t kLookupWorkers = 10;

// The lookups' state of one session: the pool (each dispatch makes a new one
// current; the one it replaces drains and ends) and the rows in flight.
struct LookupState : SessionPart {
    std::mutex mutex;
    std::unordered_set<RowId> inFlight;
    WorkerPool pool;

    bool Claim(RowId id) {
        std::lock_guard lock(mutex);
        return inFlight.insert(id).second;
    }
    void Release(RowId id) {
        std::lock_guard lock(mutex);
        inFlight.erase(id);
    }
};

LookupState& StateOf(Session& session) {
    return static_cast<LookupState&>(
        session.LookupPart([] { return std::make_unique<LookupState>(); }));
}

bool Queues(const ItemRow& row) {
    const std::string& t = row[kColDelist];
    if (!(t.empty() || IsLookupFailure(t)))
        return false;
    // A row without an item (an unused reserved row) has nothing to look up.
    return !(row[kColAddress].empty() && row[kColItemId].empty());
}

}  // namespace

std::vector<RowId> RowsToLookUp(Session& session) {
    ItemTable& table = session.Table();
    LookupState& state = StateOf(session);
    std::vector<RowId> rows;
    // The table's structure changes only on the UI thread, where this runs,
    // so a position keeps its identity between the two reads.
    const int count = table.RowCount();
    std::lock_guard lock(state.mutex);
    for (int n = 0; n < count; ++n) {
        const RowId id = table.IdAt(n);
        if (id == 0 || state.inFlight.count(id) > 0)
            continue;
        if (Queues(table.Row(n)))
            rows.push_back(id);
    }
    return rows;
}

int LookupsInFlight(Session& session) {
    LookupState& state = StateOf(session);
    std::lock_guard lock(state.mutex);
    return static_cast<int>(state.inFlight.size());
}

void DispatchLookups(const std::shared_ptr<Session>& session, int argument) {
    if (argument != 1 || !session)
        return;
    LookupState& state = StateOf(*session);
    // The lookups belong to the work of the press that hands over: its stop
    // ends them too. A press stopped before its hand-over queues nothing.
    auto run = std::make_shared<LookupRun>();
    run->cancel = session->HandOverToken();
    if (run->cancel->Cancelled())
        return;
    // Held while posting, so the count cannot touch zero between two posts.
    session->Work().Add(1);

    auto rows = std::make_shared<std::vector<RowId>>();
    for (RowId id : RowsToLookUp(*session)) {
        if (state.Claim(id))
            rows->push_back(id);
    }
    std::weak_ptr<Session> weak = session;
    state.pool.Create(
        [weak, rows, run](int32_t key, int32_t) {
            std::shared_ptr<Session> s = weak.lock();
            if (!s)
                return;
            Session::ThreadScope scope(*s);
            const RowId id = (*rows)[static_cast<size_t>(key)];
            if (!run->cancel->Cancelled())
                DelistLookup(*s, id, run.get());
            StateOf(*s).Release(id);
            s->Progress().LookupDone();
            s->EndWork();
        },
        kLookupWorkers);

    session->Work().Add(static_cast<int>(rows->size()));
    session->Progress().AddLookups(static_cast<int>(rows->size()));
    for (size_t i = 0; i < rows->size(); ++i) {
        if (state.pool.Post(static_cast<int32_t>(i)) < 0) {
            // Not queued: the row stays eligible for the next dispatch.
            state.Release((*rows)[i]);
            session->Work().Done();
        }
    }
    // The dispatch's own hold; the UI thread never shows the announcement.
    Session::EndWorkAway(session);
}

}  // namespace dp
