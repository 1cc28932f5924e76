#pragma once
// Counts the page jobs and lookups still outstanding across every press of
// the collect button, so that completion is announced once, when the last of
// them ends. Every press opens a new generation; an announcement whose
// generation is no longer current leaves the flag to the newer press.
#include <cstdint>
#include <mutex>
#include <vector>

#include "press/WorkOutcome.h"

namespace dp {

class WorkTracker {
  public:
    // A press of the collect button that starts `jobs` page jobs: opens a new
    // generation and adds the jobs in one step, so that no release can see the
    // new generation with none of the press's work counted yet.
    uint64_t BeginPress(int jobs = 0);
    void Add(int count = 1);
    // Some page job of the current run found at least one item.
    void NoteItemsFound();
    // The seller stopped the work outstanding now; the next press starts
    // afresh.
    void MarkStopped();
    // How a search page of the current run ended, and a lookup source that a
    // press's lookups found blocked; the completion message names them.
    void NotePage(PageReport report);
    void NoteSourceBlocked(SourceBlock block);

    struct Release {
        bool last = false;        // the outstanding count reached zero
        bool itemsFound = false;  // an item was found since the count was last zero
        bool stopped = false;     // the work was stopped and no press came since
        uint64_t generation = 0;  // the generation current at that moment
        // With `last`: the pages and blocked sources since the count was
        // last zero.
        std::vector<PageReport> pages;
        std::vector<SourceBlock> blocks;
    };
    Release Done(int count = 1);

    int Outstanding() const;
    uint64_t Generation() const;
    // The figures of the work that completed last (counted when its last
    // unit ended, stopped or not); all zero from the next press on.
    WorkOutcomes Completed() const;

  private:
    mutable std::mutex m_mutex;
    int m_outstanding = 0;
    bool m_itemsFound = false;
    bool m_stopped = false;
    uint64_t m_generation = 0;
    std::vector<PageReport> m_pages;
    std::vector<SourceBlock> m_blocks;
    WorkOutcomes m_completed;
};

}  // namespace dp
