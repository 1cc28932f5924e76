#include "model/Session.h"

namespace dp {

void Session::BeginClosing() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
}

bool Session::SleepFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, duration, [this] { return m_closing.load(); });
}

void Session::ThreadEnded() {
    {
        std::lock_guard lock(m_mutex);
        --m_liveThreads;
    }
    m_wake.notify_all();
}

bool Session::WaitForThreads(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_wake.wait_for(lock, timeout, [this] { return m_liveThreads.load() == 0; });
}

}  // namespace dp
