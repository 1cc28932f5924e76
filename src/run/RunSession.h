#pragma once
// One keyword run in the core, below the batch command and the weekly watch:
// a session collects keywords one press at a time on its own item table,
// looks up their delisting times (and the seller's own items' times) and
// hands back in memory what each keyword came to. Writing files, saving and
// reporting are the caller's.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "collect/PageOutcome.h"
#include "net/Endpoints.h"
#include "net/LoginCookie.h"
#include "ownitems/OwnItemsService.h"
#include "plan/DelistPlan.h"
#include "press/PressListener.h"
#include "press/PressRunner.h"
#include "press/WorkOutcome.h"
#include "store/Collection.h"
#include "table/ItemTable.h"

namespace dp {

class PressRecorder;

// Where one keyword stands.
struct KeywordProgress {
    bool lookingUp = false;  // the pages are in and the lookups run
    int items = 0;           // rows with an item
    int delistTimes = 0;     // rows with a delisting time
    int failures = 0;        // rows whose lookup ended in a failure text
    int pagesAsked = 0;
    int pagesDone = 0;     // fetched or given up
    int lookupsAsked = 0;  // rows queued for a delisting time
    int lookupsDone = 0;   // of them ended, whatever the outcome
};

// Told on the session's calling thread while a keyword's work runs.
class RunProgressListener {
  public:
    virtual ~RunProgressListener() = default;
    virtual void KeywordProgressed(const KeywordProgress& progress) = 0;
};

struct KeywordRequest {
    std::string keyword;  // UTF-8, checked
    int source = 1;
    int sort = 1;
    int pages = 3;
};

// What one keyword came to, in memory.
struct KeywordResult {
    KeywordRequest request;
    int firstRow = 0;            // the keyword's first row in the session's table
    std::vector<TableRow> rows;  // its rows with an item, as they ended
    KeywordProgress counts;      // items, delisting times, failures
    WorkOutcomes outcomes;       // of its pages and lookup sources
    // Completion messages beyond the plain "数据采集完毕!".
    std::vector<std::string> messages;
    // The press as the history keeps it (when the session records); a
    // stopped press's collection is partial.
    std::optional<Collection> collection;
    DateTime pressedAt;
    bool stopped = false;  // a Cancel came before its work ended
    // The marketplace blocked its search pages or its item pages.
    bool blocked = false;

    // The most pressing outcome among its blocked search pages (Login,
    // Verification, Refused), else the item pages' block, else Normal.
    PageOutcome BlockKind() const;
    // The exit code this keyword alone would end a run with.
    int ExitCode() const;
};

class RunSession final : public PressListener, private OwnItemsListener {
  public:
    // `cookie`: the Cookie header's value, sent where the routing lets
    // it go; `record`: keep each press as a collection for the history.
    RunSession(Endpoints endpoints, const std::string& cookie, bool record);
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // Looks up the own items' times with the window's own items service;
    // a failed lookup keeps a known time beside its failure. Blocks until
    // the lookups end or Cancel.
    OwnLookupsEnd LookUpOwnItems(const std::vector<OwnItem>& items);
    // Collects one keyword as a press of its own, its rows after those kept
    // (`keepEarlier`) or on a cleared table. Blocks until its work ends or Cancel.
    KeywordResult Collect(const KeywordRequest& request, bool keepEarlier,
                          RunProgressListener* listener);

    // The rows with an item from firstRow on, each with its identity and origin.
    std::vector<TableRow> RowsFrom(int firstRow) const;
    // When each press was made.
    const std::map<uint64_t, DateTime>& PressTimes() const { return m_pressTimes; }

    // Newer rules and the diagnostics file for a page no rule reads; before
    // the first Collect, outliving the session.
    void SetUnreadPageHook(UnreadPageHook* hook) { m_runner->SetUnreadPageHook(hook); }

    // Stops promptly (any thread): the current work ends, Collect and
    // LookUpOwnItems return.
    void Cancel();
    bool Cancelled() const { return m_cancelled; }
    // Threads of the session still running (none once Close returns).
    int ThreadsLeft() const;
    void Close();

    // PressListener
    void LookupsStarted(int rows) override;
    void Completed(const PressOutcome& outcome) override;
    void StateChanged(PressState state) override;

  private:
    void LookupsEnded(const OwnLookupsEnd& end) override;
    KeywordProgress Measure(int firstRow) const;
    void WaitForNews(std::chrono::milliseconds timeout);
    void News();

    LoginCookie m_cookie;
    ItemTable m_table;
    std::atomic<bool> m_cancelled{false};
    std::map<uint64_t, DateTime> m_pressTimes;
    std::unique_ptr<PressRecorder> m_recorder;

    mutable std::mutex m_newsMutex;
    std::condition_variable m_newsChanged;
    uint64_t m_news = 0;
    int m_handOvers = 0;
    std::vector<std::string> m_messages;
    std::optional<OwnLookupsEnd> m_ownEnd;

    std::unique_ptr<OwnItemsService> m_own;
    // Last: it goes first, joining its threads while the rest still stands.
    std::unique_ptr<PressRunner> m_runner;
};

}  // namespace dp
