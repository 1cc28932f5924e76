#pragma once
// Finds the delisting time of one row's item and writes it into the row's
// column 6: lookup service A (two attempts), then service B (two), then the
// item page's millisecond stamp (three), at most seven requests, no pause in
// between. The row is read and written through its identity.
#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "collect/PageOutcome.h"
#include "net/CancelToken.h"
#include "net/Endpoints.h"
#include "net/LoginCookie.h"
#include "table/ItemTable.h"

namespace dp {

// Paths of the two services on their hosts.
inline constexpr const char* kServiceAPath = "/xjsj/search";
inline constexpr const char* kServiceBPath = "/stock_oper/4c2f8e1a6b0d93f5e7a1c4b8d2f06e39";

// application/x-www-form-urlencoded value of a text: every UTF-8 byte but
// A-Z a-z 0-9 - . _ ~ as %XX (upper case).
std::string FormEncode(const std::string& utf8);
std::string ServiceABody(const std::string& itemUrl);  // button=查询&url=…
std::string ServiceBBody(const std::string& itemId);   // item_id=…

// The lookup sources as the lookups of one dispatch see them. The first
// request to a source goes alone (its probe); the others wait for its answer.
// Once a source answers with a login, verification or refusal it is blocked:
// no lookup of the run asks it again, so a blocked source is asked once per
// press rather than once per row. A source whose requests time out three
// times in a row is set aside the same way; a probe that timed out lets the
// next request probe alone again, so a silent source costs three time-outs
// one after the other, not one per row.
//
// A lookup service is also given a budget over the press: once it has gone
// kServiceBudget from its first request without one answer, it is set aside
// as well, so a service that trickles just fast enough to never time out
// costs a press one request's time, not three.
class SourceGates {
  public:
    enum class Pass { Ask, Probe, Skip };
    // Waits while the source's probe is out; Skip once it is set aside or the
    // work is cancelled.
    Pass Enter(LookupSource source, const CancelToken& cancel);
    // The outcome of a request that Enter let through (Normal when it found
    // what it looked for). True for the report that set the source aside
    // first; *budgetSpent then says whether its budget did.
    bool Report(LookupSource source, Pass pass, PageOutcome outcome, bool* budgetSpent = nullptr);
    // A probe that ended without an answer (cancelled): the next request
    // probes instead.
    void Abandon(LookupSource source, Pass pass);

    static constexpr int kTimeOutsToSetAside = 3;
    static constexpr std::chrono::seconds kServiceBudget{30};

  private:
    enum class State { Unknown, Probing, Open, Blocked };
    // Whether the service's budget is spent (the item pages have none).
    bool OverBudget(LookupSource source, std::chrono::steady_clock::time_point now) const;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::array<State, kLookupSourceCount> m_states{};
    std::array<int, kLookupSourceCount> m_timeOutsInARow{};
    std::array<std::optional<std::chrono::steady_clock::time_point>, kLookupSourceCount>
        m_firstAsked{};
    std::array<bool, kLookupSourceCount> m_answered{};
};

// What the lookups of one dispatch share: the cancellation of the work they
// belong to (a stop or the close ends them, requests in flight included),
// the state of the lookup sources, and who hears of a source found blocked
// or set aside after its time-outs (once per source and run).
struct LookupRun {
    std::shared_ptr<CancelToken> cancel = std::make_shared<CancelToken>();
    SourceGates sources;
    std::function<void(const SourceBlock&)> sourceBlocked;
};

// Where lookups read and write, and where they send their requests.
struct LookupContext {
    ItemTable& table;
    const Endpoints& urls;
    const LoginCookie& cookie;
};

// How one lookup ended.
enum class LookupResult {
    Found,      // a time was written
    Failed,     // "连接错误！" or "错误时间！" was written
    Unchanged,  // the item page had no stamp: the cell keeps its text
    Stopped,    // the work was cancelled, or the row is gone
    NotQueued,  // the dispatch could not queue it
};

// The lookup of the row `row`. Does nothing for a row that is gone; stops
// between requests once the run's work is cancelled; the cell then keeps its
// text. A source that the run found blocked (or set aside after its
// time-outs) is not asked: the row goes on as if it had answered nothing, and
// a blocked item page ends the row in "连接错误！". Without a run, nothing
// cancels it and every source is asked.
LookupResult DelistLookup(const LookupContext& context, RowId row, LookupRun* run = nullptr);

}  // namespace dp
