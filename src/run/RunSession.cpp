/*
 * Runs keyword collections and own-item lookups from the caller's thread, while PressRunner and
 * OwnItemsService work on threads of their own and report through listener calls. Each of those
 * calls records what it brings under m_newsMutex and raises a news counter. The caller waits on
 * that counter in 100 ms slices, then checks the runner's state again and reports progress. Cancel
 * marks the session and begins closing both services so the waiting loops end; Close, also run by
 * the destructor, shuts them down.
 */
#include "run/RunSession.h"

#include <algorithm>

#include "press/PressRecorder.h"
#include "run/RunExitCodes.h"
#include "table/LookupFailure.h"
#include "text/Clock.h"

namespace dp {

namespace {

// How often the progress is told while a keyword's work runs.
constexpr std::chrono::milliseconds kProgressInterval{100};

// A row with neither an item id nor an address does not count as an item.
bool HasItem(const ItemRow& row) {
    return !(row[kColItemId].empty() && row[kColAddress].empty());
}

}  // namespace

PageOutcome KeywordResult::BlockKind() const {
    // When pages of several kinds came back, Login is reported before Verification, and
    // Verification before Refused.
    for (PageOutcome kind : {PageOutcome::Login, PageOutcome::Verification, PageOutcome::Refused}) {
        if (outcomes.Pages(kind) > 0)
            return kind;
    }
    // The item pages' block is told as the marketplace's refusal.
    return blocked ? PageOutcome::Refused : PageOutcome::Normal;
}

int KeywordResult::ExitCode() const {
    // A stop takes precedence over a block, and a block over an empty result.
    if (stopped)
        return kExitInterrupted;
    if (blocked)
        return kExitBlocked;
    return counts.items == 0 ? kExitNothingCollected : kExitDone;
}

RunSession::RunSession(Endpoints endpoints, const std::string& cookie, bool record)
    : m_cookie(endpoints.searchHost),
      m_own(std::make_unique<OwnItemsService>(endpoints, m_cookie)),
      m_runner(std::make_unique<PressRunner>(m_table, endpoints, m_cookie)) {
    // The cookie is set only after the services, which were built with m_cookie, exist.
    m_cookie.Set(cookie);
    m_runner->AddListener(this);
    m_own->SetListener(this);
    if (record) {
        m_recorder = std::make_unique<PressRecorder>();
        // The recorder listens beside the session, so it can hand over each press's collection
        // when its work ends.
        m_runner->AddListener(m_recorder.get());
    }
}

RunSession::~RunSession() {
    Close();
}

void RunSession::Close() {
    m_runner->Close();
    m_own->Close();
}

void RunSession::News() {
    {
        // The counter is raised under the lock, so a waiter that has read it cannot miss the
        // change; waiters are woken after the lock is released.
        std::lock_guard lock(m_newsMutex);
        ++m_news;
    }
    m_newsChanged.notify_all();
}

void RunSession::WaitForNews(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_newsMutex);
    const uint64_t seen = m_news;
    // Only news that arrives after the call wakes it early; otherwise it returns at the timeout,
    // so callers check their state again in a loop.
    m_newsChanged.wait_for(lock, timeout, [&] { return m_news != seen; });
}

void RunSession::LookupsStarted(int) {
    {
        std::lock_guard lock(m_newsMutex);
        // Collect compares this count with its value at the press to tell whether lookups have
        // begun.
        ++m_handOvers;
    }
    News();
}

void RunSession::Completed(const PressOutcome& outcome) {
    {
        std::lock_guard lock(m_newsMutex);
        m_messages.push_back(outcome.message);
    }
    News();
}

void RunSession::StateChanged(PressState) {
    News();
}

void RunSession::LookupsEnded(const OwnLookupsEnd& end) {
    {
        std::lock_guard lock(m_newsMutex);
        m_ownEnd = end;
    }
    News();
}

void RunSession::Cancel() {
    // Both waiting loops check this flag on each turn, and News wakes them at once.
    m_cancelled = true;
    // Requests in flight end at once; Close joins the threads.
    m_runner->BeginClose();
    m_own->BeginClose();
    News();
}

int RunSession::ThreadsLeft() const {
    return m_runner->PageJobsRunning() + m_runner->LookupsInFlight() + m_own->LookupsInFlight();
}

std::vector<TableRow> RunSession::RowsFrom(int firstRow) const {
    std::vector<TableRow> rows = m_table.Rows();
    // A firstRow past the end leaves no rows instead of erasing beyond them.
    rows.erase(rows.begin(), rows.begin() + std::min<size_t>(rows.size(), firstRow));
    std::erase_if(rows, [](const TableRow& row) { return !HasItem(row.cells); });
    return rows;
}

KeywordProgress RunSession::Measure(int firstRow) const {
    KeywordProgress p;
    for (const TableRow& row : RowsFrom(firstRow)) {
        ++p.items;
        // A delist cell that holds a lookup failure counts as a failure; any other non-empty cell
        // counts as a delist time.
        if (IsLookupFailure(row.cells[kColDelist]))
            ++p.failures;
        else if (!row.cells[kColDelist].empty())
            ++p.delistTimes;
    }
    return p;
}

OwnLookupsEnd RunSession::LookUpOwnItems(const std::vector<OwnItem>& items) {
    {
        std::lock_guard lock(m_newsMutex);
        // An end left over from an earlier lookup must not end this wait.
        m_ownEnd.reset();
    }
    // This result is returned when the lookups are cancelled or cannot start: the items as given,
    // their tally, and stopped set.
    OwnLookupsEnd stopped;
    stopped.items = items;
    stopped.tally = TallyOwnItems(items);
    stopped.stopped = true;
    if (m_cancelled || !m_own->Start(items, LookUpWhich::All))
        return stopped;
    auto ended = [&] {
        std::lock_guard lock(m_newsMutex);
        return m_ownEnd.has_value();
    };
    // Waits until the service has reported its end and is no longer running, or until the session
    // is cancelled.
    while (!m_cancelled && !(ended() && !m_own->Running()))
        WaitForNews(kProgressInterval);
    if (m_cancelled)
        return stopped;
    std::lock_guard lock(m_newsMutex);
    return std::move(*m_ownEnd);
}

KeywordResult RunSession::Collect(const KeywordRequest& request, bool keepEarlier,
                                  RunProgressListener* listener) {
    KeywordResult result;
    result.request = request;
    CollectRequest press;
    press.keyword = request.keyword;
    press.source = request.source;
    press.sort = request.sort;
    press.pages = request.pages;
    int handOversBefore = 0;
    {
        std::lock_guard lock(m_newsMutex);
        m_messages.clear();
        handOversBefore = m_handOvers;
    }
    // This thread is the one that changes the table's structure, as the
    // window's UI thread is.
    if (!keepEarlier)
        m_table.DeleteAllRows();
    // Rows added by this press start here; rows kept from earlier presses are left out of the
    // counts and results.
    result.firstRow = m_table.RowCount();
    const int64_t started = UnixNow();
    result.pressedAt = MarketTimeFromUnixSeconds(started);
    // A press refused (an empty keyword) starts no work: nothing to wait for.
    const bool pressed =
        !m_cancelled && m_runner->Press(press) == PressRunner::PressResult::Started;
    // The press time is recorded under the serial of the first new row, and only when the press
    // has added rows by now.
    if (result.firstRow < m_table.RowCount())
        m_pressTimes[m_table.OriginAt(result.firstRow).press] = result.pressedAt;

    // The work is done only once the runner says it has finished and nothing is still running.
    auto finished = [&] { return m_runner->Finished() && !m_runner->Running(); };
    while (pressed && !m_cancelled && !finished()) {
        WaitForNews(kProgressInterval);
        if (!listener)
            continue;
        KeywordProgress p = Measure(result.firstRow);
        {
            std::lock_guard lock(m_newsMutex);
            p.lookingUp = m_handOvers > handOversBefore;
        }
        const ProgressFigures figures = m_runner->Progress();
        p.pagesAsked = figures.pagesAsked;
        p.pagesDone = figures.pagesDone;
        p.lookupsAsked = figures.lookupsAsked;
        p.lookupsDone = figures.lookupsDone;
        listener->KeywordProgressed(p);
    }
    result.stopped = m_cancelled;
    result.counts = Measure(result.firstRow);
    result.rows = RowsFrom(result.firstRow);
    result.outcomes = m_runner->LastOutcomes();
    // A stopped run is never called blocked; otherwise blocked search pages or blocked item-page
    // lookups make it blocked.
    result.blocked =
        !result.stopped &&
        (result.outcomes.BlockedPages() > 0 ||
         result.outcomes.blockedSources[static_cast<size_t>(LookupSource::ItemPage)] > 0);
    if (m_recorder) {
        // Kept as the window keeps a press when its work ends, also a stopped one.
        std::vector<Collection> ended = m_recorder->TakeEnded(m_table, UnixNow());
        if (!ended.empty())
            result.collection = std::move(ended.back());
    }
    std::vector<std::string> messages;
    {
        std::lock_guard lock(m_newsMutex);
        messages.swap(m_messages);
    }
    // A stopped run reports no messages, and the plain completion text is dropped from the rest.
    if (!result.stopped) {
        for (std::string& message : messages) {
            if (message != CompletionText())
                result.messages.push_back(std::move(message));
        }
    }
    return result;
}

}  // namespace dp
