#pragma once
// How far the work of the running presses has come, for the progress line.
// Counters only: page jobs and lookups add to them without waiting for
// anyone, and the window reads them on its own rhythm.
#include <atomic>
#include <cstdint>

namespace dp {

struct ProgressFigures {
    int pagesAsked = 0;      // search pages of the presses of this run
    int pagesDone = 0;       // of them fetched (or given up)
    int itemsFound = 0;      // rows written by the page jobs
    int alreadyInTable = 0;  // of them, items whose id an earlier row holds
    int pagesBlocked = 0;    // pages that came back as a login, verification or refusal
    int lookupsAsked = 0;    // rows queued for a delisting time
    int lookupsFound = 0;    // of them with a time written
    int lookupsFailed = 0;   // of them ended with a failure text
    int lookupsDone = 0;     // of them ended, whatever the outcome
    bool stopped = false;    // the seller stopped this run
};

class WorkProgress {
  public:
    // A press with nothing outstanding starts a new run: the figures start
    // over. UI thread.
    void BeginRun();
    void AddPages(int n) { m_pagesAsked += n; }
    void PageDone(int items, int alreadyInTable);
    void PageBlocked() { ++m_pagesBlocked; }
    void AddLookups(int n) { m_lookupsAsked += n; }
    void LookupFound() { ++m_lookupsFound; }
    void LookupFailed() { ++m_lookupsFailed; }
    void LookupDone() { ++m_lookupsDone; }
    void MarkStopped() { m_stopped = true; }

    ProgressFigures Figures() const;

  private:
    std::atomic<int> m_pagesAsked{0};
    std::atomic<int> m_pagesDone{0};
    std::atomic<int> m_itemsFound{0};
    std::atomic<int> m_alreadyInTable{0};
    std::atomic<int> m_pagesBlocked{0};
    std::atomic<int> m_lookupsAsked{0};
    std::atomic<int> m_lookupsFound{0};
    std::atomic<int> m_lookupsFailed{0};
    std::atomic<int> m_lookupsDone{0};
    std::atomic<bool> m_stopped{false};
};

}  // namespace dp
