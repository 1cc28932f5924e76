#include "press/PressRunner.h"

#include <algorithm>

#include "rules/RuleBook.h"

namespace dp {

PressRunner::PressRunner(ItemTable& table, Endpoints endpoints, const LoginCookie& cookie)
    : m_table(table),
      m_endpoints(std::move(endpoints)),
      m_cookie(cookie),
      m_lookups(LookupContext{m_table, m_endpoints, m_cookie}) {
    // A page rule chosen for the run (--rules) reads every page of it.
    if (!m_endpoints.pageRule.empty())
        RuleBook::Shared().SetActive(m_endpoints.pageRule);
}

PressRunner::~PressRunner() {
    Close();
}

void PressRunner::AddListener(PressListener* listener) {
    if (listener)
        m_listeners.push_back(listener);
}

std::shared_ptr<CancelToken> PressRunner::WorkToken() const {
    std::lock_guard lock(m_tokenMutex);
    return m_workToken;
}

PressState PressRunner::State() const {
    return m_state.load();
}

bool PressRunner::Running() const {
    return m_work.Outstanding() > 0;
}

void PressRunner::SetState(PressState state, bool always) {
    std::lock_guard lock(m_stateMutex);
    if (!always && m_state == state)
        return;
    m_state = state;
    for (PressListener* l : m_listeners)
        l->StateChanged(state);
}

void PressRunner::ReportProgress() {
    const ProgressFigures figures = m_progress.Figures();
    for (PressListener* l : m_listeners)
        l->ProgressChanged(figures);
}

PressRunner::PressResult PressRunner::Press(const CollectRequest& request) {
    if (m_closing)
        return PressResult::Closed;
    SetState(PressState::Unfinished, true);
    if (request.keyword.empty())
        return PressResult::EmptyKeyword;

    CollectRequest choice = request;
    choice.source = request.source == 2 ? 2 : 1;
    choice.sort = request.sort == 2 ? 2 : 1;
    choice.pages = std::clamp(request.pages, 1, 3);
    const int64_t firstRow = m_table.RowCount();

    // A press with nothing outstanding starts a new run of the progress line.
    if (m_work.Outstanding() == 0)
        m_progress.BeginRun();
    m_progress.AddPages(choice.pages);

    auto jobs = std::make_shared<PressJobs>();
    // The items already in the table, for the press's count of repeats.
    for (const std::string& id : m_table.Column(kColItemId)) {
        if (!id.empty())
            jobs->press.knownIds.insert(id);
    }
    RowOrigin origin;
    origin.keyword = choice.keyword;
    origin.source = choice.source;
    origin.sort = choice.sort;
    origin.press = NextPressSerial();
    jobs->press.serial = origin.press;
    jobs->press.rowIds =
        m_table.AppendEmptyRows(ReservedRows(choice.source, choice.sort, choice.pages), origin);
    jobs->jobsLeft = choice.pages;
    jobs->cancel = WorkToken();
    {
        // The generation opens with the jobs counted, and the state turns
        // Unfinished again in the same step: an announcement of earlier work
        // that slipped in since the first SetState leaves the flag to this
        // press.
        std::lock_guard lock(m_stateMutex);
        m_work.BeginPress(choice.pages);
        if (m_state != PressState::Unfinished) {
            m_state = PressState::Unfinished;
            for (PressListener* l : m_listeners)
                l->StateChanged(PressState::Unfinished);
        }
    }
    for (PressListener* l : m_listeners)
        l->PressStarted(origin.press, choice, jobs->press.rowIds);
    ReportProgress();

    for (int page = 1; page <= choice.pages; ++page) {
        CollectJob job{choice.source, choice.sort, page, firstRow, choice.keyword};
        const bool started = m_jobs.Start("dp-page-job", [this, jobs, job] { RunJob(jobs, job); });
        if (!started) {
            // No thread: the page's rows stay empty and the job counts as
            // ended, so the hand-over and the completion still come.
            PageJobResult none;
            none.stopped = true;
            JobEnded(jobs, job, none);
        }
    }
    return PressResult::Started;
}

void PressRunner::RunJob(const std::shared_ptr<PressJobs>& jobs, const CollectJob& job) {
    const PageJobContext context{m_table,       m_endpoints.searchHost, m_cookie,
                                 *jobs->cancel, &m_endpoints,           m_unreadPages};
    JobEnded(jobs, job, RunPageJob(context, jobs->press, job));
}

void PressRunner::JobEnded(const std::shared_ptr<PressJobs>& jobs, const CollectJob& job,
                           const PageJobResult& result) {
    if (!result.switchedRule.empty()) {
        std::lock_guard lock(m_switchedMutex);
        m_switchedRule = result.switchedRule;
    }
    if (!result.keptPage.empty()) {
        std::lock_guard lock(m_switchedMutex);
        m_keptPages.push_back(result.keptPage);
    }
    if (!result.stopped) {
        const PageReport& report = result.report;
        // A page the marketplace blocked or that the program could not read
        // wrote nothing and never will: its run of rows goes, before anyone
        // hears of the page, so no table, export or history shows them blank.
        // A page that merely brought fewer items keeps its run.
        if (IsBlocked(report.outcome) || report.outcome == PageOutcome::MarkupChanged) {
            const auto offset = static_cast<size_t>(PageOffset(job.source, job.sort, job.page));
            const auto run = static_cast<size_t>(PageRunLength(job.source, job.sort, job.page));
            const std::vector<RowId>& ids = jobs->press.rowIds;
            if (offset < ids.size()) {
                const auto first = ids.begin() + static_cast<std::ptrdiff_t>(offset);
                const auto end =
                    ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), offset + run));
                m_table.RemoveRows(std::vector<RowId>(first, end));
            }
        }
        if (report.items > 0)
            m_work.NoteItemsFound();
        if (IsBlocked(report.outcome))
            m_progress.PageBlocked();
        m_work.NotePage(report);
        for (PressListener* l : m_listeners)
            l->PageWritten(report);
        if (IsBlocked(report.outcome)) {
            for (PressListener* l : m_listeners)
                l->PageBlocked(report);
        }
    }
    m_progress.PageDone(result.report.items, result.alreadyInTable);
    ReportProgress();
    // The hand-over comes when every job of the press has ended; this job
    // keeps its own unit of work until the lookups are counted.
    if (jobs->jobsLeft.fetch_sub(1) == 1 && !m_closing && !jobs->cancel->Cancelled())
        DispatchLookups(jobs->cancel, {});
    EndUnit();
}

bool PressRunner::LookUp(const std::vector<RowId>& rows) {
    if (m_closing)
        return false;
    SetState(PressState::Unfinished, true);
    if (m_work.Outstanding() == 0)
        m_progress.BeginRun();
    const std::shared_ptr<CancelToken> cancel = WorkToken();
    {
        std::lock_guard lock(m_stateMutex);
        m_work.BeginPress(1);  // the hand-over's own unit
        if (m_state != PressState::Unfinished) {
            m_state = PressState::Unfinished;
            for (PressListener* l : m_listeners)
                l->StateChanged(PressState::Unfinished);
        }
    }
    // Rows read from the table in the caller's step: they are the ones it meant.
    DispatchLookups(cancel, rows.empty() ? dp::RowsToLookUp(m_table) : rows, true);
    EndUnit();
    return true;
}

std::vector<RowId> PressRunner::RowsToLookUp() const {
    return m_lookups.NotInFlight(dp::RowsToLookUp(m_table));
}

void PressRunner::DispatchLookups(const std::shared_ptr<CancelToken>& cancel,
                                  const std::vector<RowId>& rows, bool rowsAreItems) {
    std::lock_guard handOver(m_handOverMutex);
    // A press stopped before its hand-over queues nothing.
    if (m_closing || cancel->Cancelled())
        return;
    // Held while posting, so the count cannot touch zero between two posts.
    m_work.Add(1);
    std::vector<RowId> claimed = m_lookups.Claim(rows.empty() ? dp::RowsToLookUp(m_table) : rows);
    const int count = static_cast<int>(claimed.size());
    if (rowsAreItems && count > 0)
        m_work.NoteItemsFound();
    m_work.Add(count);
    m_progress.AddLookups(count);
    for (PressListener* l : m_listeners)
        l->LookupsStarted(count);
    ReportProgress();

    auto run = std::make_shared<LookupRun>();
    run->cancel = cancel;
    run->sourceBlocked = [this](const SourceBlock& block) { m_work.NoteSourceBlocked(block); };
    m_lookups.Post(std::move(claimed), run, [this](RowId row, LookupResult result) {
        for (PressListener* l : m_listeners)
            l->RowLookedUp(row, result);
        LookupEnded(result);
    });
    EndUnit();
}

void PressRunner::LookupEnded(LookupResult result) {
    switch (result) {
        case LookupResult::Found:
            m_progress.LookupFound();
            break;
        case LookupResult::Failed:
            m_progress.LookupFailed();
            break;
        default:
            break;
    }
    if (result != LookupResult::NotQueued)
        m_progress.LookupDone();
    ReportProgress();
    EndUnit();
}

void PressRunner::EndUnit() {
    const WorkTracker::Release release = m_work.Done();
    if (!release.last || m_closing)
        return;
    PressOutcome outcome;
    outcome.itemsFound = release.itemsFound;
    outcome.stopped = release.stopped;
    outcome.message = CompletionMessage(release.pages, release.blocks, release.itemsFound,
                                        m_latestVersion.load());
    {
        // The seller hears once that another page rule is in use now.
        std::lock_guard lock(m_switchedMutex);
        if (!m_switchedRule.empty())
            outcome.message += "\n" + RuleSwitchLine(m_switchedRule);
        m_switchedRule.clear();
        for (const std::string& kept : m_keptPages)
            outcome.message += "\n" + kept;
        m_keptPages.clear();
    }
    outcome.counts = CountOutcomes(release.pages, release.blocks);
    outcome.pages = release.pages;
    outcome.blocks = release.blocks;
    // A stop is the seller's own doing: no message, the flag alone.
    for (PressListener* l : m_listeners) {
        if (outcome.stopped)
            l->Stopped(outcome);
        else
            l->Completed(outcome);
    }
    // A press that started meanwhile announces its own completion.
    std::lock_guard lock(m_stateMutex);
    if (m_closing || m_work.Generation() != release.generation)
        return;
    m_state = PressState::Finished;
    for (PressListener* l : m_listeners)
        l->StateChanged(PressState::Finished);
}

bool PressRunner::Stop() {
    std::shared_ptr<CancelToken> stopped;
    {
        std::lock_guard lock(m_tokenMutex);
        if (m_closing || m_work.Outstanding() == 0)
            return false;
        stopped = m_workToken;
        m_workToken = std::make_shared<CancelToken>();
    }
    // Marked before the cancel, so the release that the cancelled work ends
    // with knows it was stopped.
    m_work.MarkStopped();
    m_progress.MarkStopped();
    ReportProgress();
    stopped->Cancel();
    return true;
}

void PressRunner::RowsArrivedComplete() {
    if (m_closing || m_work.Outstanding() > 0)
        return;
    SetState(PressState::Finished, false);
}

void PressRunner::BeginClose() {
    std::shared_ptr<CancelToken> token;
    {
        std::lock_guard lock(m_tokenMutex);
        m_closing = true;
        token = m_workToken;
    }
    token->Cancel();
}

void PressRunner::Close() {
    BeginClose();
    // Page jobs first: a job may be handing over to the lookups.
    m_jobs.JoinAll();
    m_lookups.Close();
}

}  // namespace dp
