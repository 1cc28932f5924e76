/*
 * Cancellation flag with wakers: Cancel sets the flag once under the mutex, calls each registered
 * waker and wakes every SleepFor waiter. A Registration adds its waker under the same mutex, or
 * calls it at once on a cancelled token, and removes it when destroyed.
 */
#include "net/CancelToken.h"

#include <algorithm>

#include "text/Clock.h"

namespace dp {

void CancelToken::Cancel() {
    std::lock_guard lock(m_mutex);
    // A second Cancel returns here, so wakers never run twice.
    if (m_cancelled)
        return;
    m_cancelled = true;
    // Under the lock, so a registration cannot end (and its request's handle
    // go) while its waker runs.
    for (const Waker& waker : m_wakers)
        waker.wake();
    m_wake.notify_all();
}

bool CancelToken::Cancelled() const {
    return m_cancelled.load();
}

bool CancelToken::SleepFor(std::chrono::milliseconds duration) const {
    std::unique_lock lock(m_mutex);
    return !ClockWaitFor(lock, m_wake, duration, [this] { return m_cancelled.load(); });
}

CancelToken::Registration::Registration(const CancelToken* token, std::function<void()> waker)
    : m_token(token) {
    if (!m_token)
        return;
    std::lock_guard lock(m_token->m_mutex);
    if (m_token->m_cancelled) {
        waker();
        return;
    }
    // Ids start at 1, so an id of 0 in the destructor means nothing was stored (no token, or
    // already cancelled).
    m_id = m_token->m_nextId++;
    m_token->m_wakers.push_back({m_id, std::move(waker)});
}

CancelToken::Registration::~Registration() {
    if (!m_token || m_id == 0)
        return;
    std::lock_guard lock(m_token->m_mutex);
    std::erase_if(m_token->m_wakers, [this](const Waker& w) { return w.id == m_id; });
}

}  // namespace dp
