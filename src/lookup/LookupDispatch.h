#pragma once
// The feedback handler of 标签1: after a press's page jobs have ended, queues
// one lookup per row whose delisting time is missing or failed on a new pool
// of ten workers.
#include <memory>
#include <vector>

#include "model/ItemTable.h"
#include "model/Session.h"

namespace dp {

// UI thread. Acts for the argument 1 only. Queues, in ascending row order,
// every row whose column 6 is "", "连接错误！" or "错误时间！", except rows
// without an item (empty address and id) and rows whose lookup still runs.
// Each queued lookup is one unit of the session's work. Posting is a short
// loop over the table (no message pumping needed): 50,000 rows take a few
// milliseconds.
void DispatchLookups(const std::shared_ptr<Session>& session, int argument);

// The rows that a dispatch would queue now, in ascending order (for tests).
std::vector<RowId> RowsToLookUp(Session& session);

// Lookups queued or running in the session (for tests and the close).
int LookupsInFlight(Session& session);

}  // namespace dp
