#pragma once
// The page job: fetches one search-result page of the marketplace, cuts its
// items out with the pattern of the job's sort and writes them into the rows
// that the press reserved for the page.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "collect/CollectJob.h"
#include "collect/PageOutcome.h"
#include "collect/UnreadPageHook.h"
#include "net/CancelToken.h"
#include "net/Endpoints.h"
#include "net/LoginCookie.h"
#include "table/ItemTable.h"

namespace dp {

// What the page jobs of one press share: the identities of the rows the press
// reserved (in order, the press's first row first) and the item ids that the
// table held before the press.
struct CollectPress {
    std::vector<RowId> rowIds;
    uint64_t serial = 0;  // the press serial
    std::unordered_set<std::string> knownIds;
};

// Where a page job fetches from and writes to.
struct PageJobContext {
    ItemTable& table;
    const std::string& searchHost;
    const LoginCookie& cookie;
    const CancelToken& cancel;  // the work of the press (stop, close)
    // The hosts the seller chose: the API host of a rule that has one, and
    // whether the search host was chosen (then the API defaults to it).
    // nullptr: the search host only.
    const Endpoints* endpoints = nullptr;
    // Newer rules and the diagnostics file for a page no rule reads; nullptr:
    // the page stays unread.
    UnreadPageHook* unreadPages = nullptr;
};

// What one page job came to.
struct PageJobResult {
    bool stopped = false;    // cancelled before its page was judged: no report
    PageReport report;       // the page's outcome and the rows it wrote
    int alreadyInTable = 0;  // of the rows written, items an earlier press had found
    // The rule that read the page when the active one could not, and became
    // active then ("h5api 2026-12-20"); "" when the active rule read it.
    std::string switchedRule;
    // No rule read the page, even after an update: the line that says where
    // it was kept (UTF-8, "页面结构已变化：这一页已保存在…，请发给我们"); ""
    // when it was not kept.
    std::string keptPage;
};

// The search address of a job on `searchHost` (scheme, host, optional port),
// as the active page rule writes it (a signed request without a token).
std::string SearchAddress(const std::string& searchHost, const CollectJob& job);

// Pauses before the second and third fetch of a page that came back empty
// or malformed, or could not connect.
inline constexpr int kPageRetryDelaysMs[] = {1000, 2000};

// The body of the page job. Fetches the page as the active page rule asks
// for it and reads the answer by that rule (an empty, malformed or
// unconnected answer is fetched again after 1 s and 2 s, then given up; a
// time-out, an oversized page, a login, verification or refusal never
// again; a signed request whose token the marketplace refuses is asked again
// at once with the fresh token, at most twice). A page the rule reads as
// changed is read by the other rules, on the same answer or one fresh request
// of their own: the first that reads it becomes the active rule. When none
// does, the context's hook is asked for newer rules (and the book read again
// when it installed one), and then to keep the page. Writes every
// item of a normal page into the page's own run of rows, each row's cells in
// one step, and tells how the page ended. Stops early once `cancel` is
// cancelled.
PageJobResult RunPageJob(const PageJobContext& context, const CollectPress& press,
                         const CollectJob& job);

}  // namespace dp
