/*
 * Resets and reads the counters that page jobs and lookups add to from other threads without a
 * lock. Figures loads each counter on its own, so one snapshot can hold some counters from before
 * and others from after a concurrent update.
 */
#include "press/WorkProgress.h"

namespace dp {

void WorkProgress::BeginRun() {
    m_pagesAsked = 0;
    m_pagesDone = 0;
    m_itemsFound = 0;
    m_alreadyInTable = 0;
    m_pagesBlocked = 0;
    m_lookupsAsked = 0;
    m_lookupsFound = 0;
    m_lookupsFailed = 0;
    m_lookupsDone = 0;
    m_stopped = false;
}

void WorkProgress::PageDone(int items, int alreadyInTable) {
    m_itemsFound += items;
    m_alreadyInTable += alreadyInTable;
    // Counted after the items: Figures loads pagesDone before itemsFound, so a snapshot that shows
    // this page done already holds its items.
    ++m_pagesDone;
}

ProgressFigures WorkProgress::Figures() const {
    ProgressFigures f;
    f.pagesAsked = m_pagesAsked.load();
    f.pagesDone = m_pagesDone.load();
    f.itemsFound = m_itemsFound.load();
    f.alreadyInTable = m_alreadyInTable.load();
    f.pagesBlocked = m_pagesBlocked.load();
    f.lookupsAsked = m_lookupsAsked.load();
    f.lookupsFound = m_lookupsFound.load();
    f.lookupsFailed = m_lookupsFailed.load();
    f.lookupsDone = m_lookupsDone.load();
    f.stopped = m_stopped.load();
    return f;
}

}  // namespace dp
