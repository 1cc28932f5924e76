/*
 * Keeps each started thread in a list entry that the thread marks ended, under the shared mutex,
 * as its last step. Start joins the marked threads before adding another, and JoinAll takes the
 * whole list out and joins every thread.
 */
#include "pool/ThreadGroup.h"

#include <algorithm>
#include <system_error>

#include "pool/ThreadName.h"

namespace dp {

bool ThreadGroup::Start(const char* name, std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    ReapLocked();
    // A std::list keeps this entry's address fixed while others are added or erased, so the thread
    // can hold a reference to it.
    Entry& entry = m_threads.emplace_back();
    try {
        entry.thread = std::thread([this, &entry, name, fn = std::move(fn)] {
            NameThisThread(name);
            fn();
            std::lock_guard ended(m_mutex);
            entry.ended = true;
        });
    } catch (const std::system_error&) {
        // When no thread could be made, the empty entry is removed, so nothing unjoinable stays
        // listed.
        m_threads.pop_back();
        return false;
    }
    return true;
}

void ThreadGroup::ReapLocked() {
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        if (it->ended) {
            // The thread has set ended, so join waits only for it to return.
            it->thread.join();
            it = m_threads.erase(it);
        } else {
            ++it;
        }
    }
}

void ThreadGroup::JoinAll() {
    std::list<Entry> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.splice(threads.end(), m_threads);
    }
    // Joined outside the lock: a thread takes it once more as it ends.
    for (Entry& entry : threads)
        entry.thread.join();
}

int ThreadGroup::Running() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(
        std::count_if(m_threads.begin(), m_threads.end(), [](const Entry& e) { return !e.ended; }));
}

}  // namespace dp
