#pragma once
// The one owner of the work of the collect button: a press's page jobs, the
// hand-over to the lookups when the last of them ends, the lookups, and the
// completion or stop. It owns every thread it starts and joins them all at
// Close (and on destruction). It tells its listeners what happens; the
// completion flag (标签1) is a view of State().
//
// Presses accumulate: a press while earlier work runs adds its own jobs, and
// completion comes once, when the work of every press has ended.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "collect/CollectJob.h"
#include "collect/SearchPageCollector.h"
#include "lookup/LookupDispatch.h"
#include "net/CancelToken.h"
#include "net/Endpoints.h"
#include "net/LoginCookie.h"
#include "pool/ThreadGroup.h"
#include "press/PressListener.h"
#include "press/WorkProgress.h"
#include "press/WorkTracker.h"
#include "table/ItemTable.h"

namespace dp {

class PressRunner {
  public:
    // The table and the cookie must outlive the runner.
    PressRunner(ItemTable& table, Endpoints endpoints, const LoginCookie& cookie);
    ~PressRunner();  // Close()
    PressRunner(const PressRunner&) = delete;
    PressRunner& operator=(const PressRunner&) = delete;

    // Before the first press; not removed again. Called in the order added.
    void AddListener(PressListener* listener);

    enum class PressResult { Started, EmptyKeyword, Closed };
    // The collect button, on the thread that changes the table's structure
    // (the UI thread): the state turns Unfinished, then an empty keyword is
    // refused (the caller shows "请检查是关键词是否为空！"); otherwise the
    // press reserves its rows and starts one page job per page.
    PressResult Press(const CollectRequest& request);

    // The lookup phase on its own (a press without page jobs): looks up
    // `rows` (every row that needs it when empty) through the same sources,
    // workers, progress, stop and completion as a press's lookups. False
    // when closing. Same thread as Press.
    bool LookUp(const std::vector<RowId>& rows = {});

    // The stop button: ends the running work promptly; rows written so far
    // stay, and the flag turns "已结束" without a message. False when nothing
    // runs.
    bool Stop();
    // Cancels everything and makes the runner refuse new work; no event
    // follows. Any thread, returns at once.
    void BeginClose();
    // BeginClose, then joins every thread of the runner. Listeners that wait
    // (a message box) must have been released first. Not from a runner thread.
    void Close();

    PressState State() const;
    bool Finished() const { return State() == PressState::Finished; }
    // Work outstanding (page jobs, hand-overs, lookups).
    bool Running() const;
    bool Closing() const { return m_closing.load(); }
    ProgressFigures Progress() const { return m_progress.Figures(); }
    // The figures of the work that ended last; zero from the next press on.
    WorkOutcomes LastOutcomes() const { return m_work.Completed(); }
    // Rows that came in complete (from the history or a file): with nothing
    // running the state turns Finished.
    void RowsArrivedComplete();
    // Newer rules and the diagnostics file for a page no rule reads; before
    // the first press, outliving the runner. nullptr (the default): none.
    void SetUnreadPageHook(UnreadPageHook* hook) { m_unreadPages = hook; }
    // The update check found this version to be the newest: a completion
    // message names a changed page as one the program cannot read yet.
    void NoteLatestVersion(bool latest) { m_latestVersion = latest; }
    // The serial of a new press, also for rows appended from elsewhere.
    uint64_t NextPressSerial() { return ++m_pressSerial; }

    // The rows a hand-over would queue now: those that need a lookup and
    // are not in flight, in ascending order.
    std::vector<RowId> RowsToLookUp() const;
    // For tests and the close.
    int LookupsInFlight() const { return m_lookups.InFlight(); }
    int PageJobsRunning() const { return m_jobs.Running(); }

  private:
    struct PressJobs {
        CollectPress press;
        std::atomic<int> jobsLeft{0};
        std::shared_ptr<CancelToken> cancel;
    };

    void RunJob(const std::shared_ptr<PressJobs>& jobs, const CollectJob& job);
    void JobEnded(const std::shared_ptr<PressJobs>& jobs, const CollectJob& job,
                  const PageJobResult& result);
    // The hand-over: queues the lookups of `rows` (all that need one when
    // empty) for the work of `cancel`.
    // A lookup-only press counts the rows it looks up as its items.
    void DispatchLookups(const std::shared_ptr<CancelToken>& cancel, const std::vector<RowId>& rows,
                         bool rowsAreItems = false);
    void LookupEnded(LookupResult result);
    // Ends one unit of work; the last one announces completion or the stop.
    void EndUnit();
    void SetState(PressState state, bool always);
    void ReportProgress();
    std::shared_ptr<CancelToken> WorkToken() const;

    ItemTable& m_table;
    const Endpoints m_endpoints;
    const LoginCookie& m_cookie;
    std::vector<PressListener*> m_listeners;

    std::atomic<bool> m_closing{false};
    std::atomic<uint64_t> m_pressSerial{0};
    std::atomic<bool> m_latestVersion{false};
    // The page rule that took over from the active one during the work, to be
    // named in its completion message; "" none.
    std::mutex m_switchedMutex;
    std::string m_switchedRule;
    // Where pages no rule read were kept, to be named in it (UTF-8 lines).
    std::vector<std::string> m_keptPages;
    UnreadPageHook* m_unreadPages = nullptr;
    WorkTracker m_work;
    WorkProgress m_progress;

    // The state and the generation test that decides it change together;
    // StateChanged is told under it, so views see the changes in order. The
    // state itself reads without the lock (a view reads it while told).
    std::mutex m_stateMutex;
    std::atomic<PressState> m_state{PressState::Unfinished};

    mutable std::mutex m_tokenMutex;
    std::shared_ptr<CancelToken> m_workToken = std::make_shared<CancelToken>();
    std::mutex m_handOverMutex;  // one hand-over at a time

    // Last, so they go first: their threads use everything above.
    LookupDispatch m_lookups;
    ThreadGroup m_jobs;
};

}  // namespace dp
