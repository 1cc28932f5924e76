#pragma once
// What the press runner tells the window, the history and the batch command.
// Calls come from the thread that caused them: PressStarted and a press's
// first StateChanged from the caller of Press(), the rest from the runner's
// page jobs and lookup workers. A listener must not call Press, Stop or
// Close from inside a call; every call has an empty default, so a listener
// takes only what it shows.
#include <cstdint>
#include <string>
#include <vector>

#include "collect/CollectJob.h"
#include "lookup/DelistLookup.h"
#include "press/WorkOutcome.h"
#include "press/WorkProgress.h"
#include "table/ItemTable.h"

namespace dp {

// 标签1 is a view of this: "未结束" or "已结束".
enum class PressState { Unfinished, Finished };

// What the work that has just ended came to: every page and blocked lookup
// source since the runner was last idle.
struct PressOutcome {
    std::string message;  // the completion message; see CompletionMessage
    bool itemsFound = false;
    bool stopped = false;
    std::vector<PageReport> pages;
    std::vector<SourceBlock> blocks;
    WorkOutcomes counts;
};

class PressListener {
  public:
    virtual ~PressListener() = default;

    // A press reserved `rows` (in order) and is about to start its page jobs.
    virtual void PressStarted(uint64_t /*serial*/, const CollectRequest& /*request*/,
                              const std::vector<RowId>& /*rows*/) {}
    // A page job ended with its page judged; report.items rows were written.
    // A blocked or changed page's rows are already gone from the table.
    virtual void PageWritten(const PageReport& /*report*/) {}
    // ... and the page was a login, verification or refusal (after PageWritten).
    virtual void PageBlocked(const PageReport& /*report*/) {}
    // The lookup phase began with `rows` lookups queued (possibly none).
    virtual void LookupsStarted(int /*rows*/) {}
    // A lookup ended; Found and Failed wrote column 6 of `row`.
    virtual void RowLookedUp(RowId /*row*/, LookupResult /*result*/) {}
    // The counters of the progress line changed.
    virtual void ProgressChanged(const ProgressFigures& /*figures*/) {}
    // The last outstanding unit of work ended without a stop. The calling
    // thread waits for the return: the window shows outcome.message here, and
    // only after that does the state turn Finished.
    virtual void Completed(const PressOutcome& /*outcome*/) {}
    // As Completed, for work that the seller stopped: nothing to show.
    virtual void Stopped(const PressOutcome& /*outcome*/) {}
    // The state changed (a press sets Unfinished every time, also when refused).
    virtual void StateChanged(PressState /*state*/) {}
};

}  // namespace dp
