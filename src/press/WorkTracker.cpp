/*
 * Counts the page jobs and lookups outstanding under one mutex, gathering page reports and blocked
 * sources until the count returns to zero. BeginPress opens a generation. Done hands everything
 * gathered to the caller whose release ends the last unit, and stores the counted outcomes that
 * Completed returns.
 */
#include "press/WorkTracker.h"

#include <utility>

namespace dp {

uint64_t WorkTracker::BeginPress(int jobs) {
    std::lock_guard lock(m_mutex);
    // Zero or fewer jobs only opens the generation.
    if (jobs > 0)
        m_outstanding += jobs;
    m_stopped = false;
    // Completed reads all zero from the new press on.
    m_completed = {};
    return ++m_generation;
}

void WorkTracker::Add(int count) {
    if (count <= 0)
        return;
    std::lock_guard lock(m_mutex);
    m_outstanding += count;
}

void WorkTracker::NoteItemsFound() {
    std::lock_guard lock(m_mutex);
    m_itemsFound = true;
}

void WorkTracker::MarkStopped() {
    std::lock_guard lock(m_mutex);
    // A stop with nothing outstanding sets no flag, so it cannot mark the next press as stopped.
    if (m_outstanding > 0)
        m_stopped = true;
}

void WorkTracker::NotePage(PageReport report) {
    std::lock_guard lock(m_mutex);
    m_pages.push_back(std::move(report));
}

void WorkTracker::NoteSourceBlocked(SourceBlock block) {
    std::lock_guard lock(m_mutex);
    m_blocks.push_back(block);
}

WorkTracker::Release WorkTracker::Done(int count) {
    Release r;
    if (count <= 0)
        return r;
    std::lock_guard lock(m_mutex);
    // Set even when nothing is released, so the caller can compare it with Generation().
    r.generation = m_generation;
    // More releases than additions would be a fault of the caller: never go
    // below zero, and never announce twice.
    if (m_outstanding == 0)
        return r;
    // Clamped at zero: outstanding 3 and Done(5) gives 0 and ends the work.
    m_outstanding = m_outstanding > count ? m_outstanding - count : 0;
    if (m_outstanding == 0) {
        r.last = true;
        r.itemsFound = m_itemsFound;
        r.stopped = m_stopped;
        r.pages = std::move(m_pages);
        r.blocks = std::move(m_blocks);
        m_completed = CountOutcomes(r.pages, r.blocks);
        m_itemsFound = false;
        m_stopped = false;
        // The moved-from vectors are cleared so the next run starts empty.
        m_pages.clear();
        m_blocks.clear();
    }
    return r;
}

int WorkTracker::Outstanding() const {
    std::lock_guard lock(m_mutex);
    return m_outstanding;
}

uint64_t WorkTracker::Generation() const {
    std::lock_guard lock(m_mutex);
    return m_generation;
}

WorkOutcomes WorkTracker::Completed() const {
    std::lock_guard lock(m_mutex);
    return m_completed;
}

}  // namespace dp
