#pragma once
// The page job: fetches one search-result page of the marketplace, cuts its
// items out with the pattern of the job's sort and writes them into the rows
// that the press reserved for the page.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "collect/CollectJob.h"
#include "model/ItemTable.h"
#include "model/Session.h"

namespace dp {

// What the page jobs of one press share: the identities of the rows the press
// reserved (in order, the press's first row first), how many of its jobs
// have not ended yet and the cancellation of the work the press belongs to.
struct CollectPress {
    std::vector<RowId> rowIds;
    std::atomic<int> jobsLeft{0};
    std::shared_ptr<CancelToken> cancel = std::make_shared<CancelToken>();
    uint64_t serial = 0;  // the press serial
    // Item ids in the table before the press (read only once the jobs run).
    std::unordered_set<std::string> knownIds;
};

// The search address of a job on `searchHost` (scheme, host, optional port).
std::string SearchAddress(const std::string& searchHost, const CollectJob& job,
                          const std::string& keyword);

// Pauses before the second and third fetch of a page that came back empty
// or failed.
inline constexpr int kPageRetryDelaysMs[] = {1000, 2000};

// The body of the page job with its code. Reads the keyword once, fetches
// the page and classifies the answer (an empty or failed answer is fetched
// again after 1 s and 2 s, then given up; a login, verification or refusal
// never again), writes every match of a normal page into the page's own run
// of rows, each row's cells in one step, and notes the page's outcome for
// the completion message.
// When it is the last job of its press to end, it raises the feedback event
// of 标签1 with the argument 1 and waits for the handler; then it ends its
// unit of the session's work (which may announce completion). Stops early,
// without the hand-over, when the press's work is cancelled (stop or close).
void RunPageJob(Session& session, CollectPress& press, int64_t jobCode);

}  // namespace dp
