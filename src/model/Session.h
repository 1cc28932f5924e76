#pragma once
// What the window, the page jobs, the lookups and the update check share for
// the life of the program. Threads hold it by shared_ptr, so it outlives every
// one of them; `closing` tells them the window is going away.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "model/Endpoints.h"
#include "model/ItemTable.h"
#include "model/WindowPort.h"

namespace dp {

class Session {
public:
    explicit Session(std::shared_ptr<WindowPort> window, Endpoints endpoints = {})
        : m_window(std::move(window)), m_endpoints(std::move(endpoints)) {}

    ItemTable& Table() { return m_table; }
    WindowPort& Window() { return *m_window; }
    const Endpoints& Urls() const { return m_endpoints; }

    bool Closing() const { return m_closing.load(); }
    // Marks the session as closing and wakes every SleepFor.
    void BeginClosing();
    // Sleeps up to `duration`; returns false at once when closing.
    bool SleepFor(std::chrono::milliseconds duration);

    // Background threads of the session register here so the window can wait
    // for them at close.
    class ThreadScope {
    public:
        explicit ThreadScope(Session& s) : m_session(s) { ++m_session.m_liveThreads; }
        ~ThreadScope() { m_session.ThreadEnded(); }
        ThreadScope(const ThreadScope&) = delete;
        ThreadScope& operator=(const ThreadScope&) = delete;

    private:
        Session& m_session;
    };
    int LiveThreads() const { return m_liveThreads.load(); }
    // Waits until no registered thread runs; false on time-out.
    bool WaitForThreads(std::chrono::milliseconds timeout);

private:
    void ThreadEnded();

    ItemTable m_table;
    std::shared_ptr<WindowPort> m_window;
    Endpoints m_endpoints;
    std::atomic<bool> m_closing{false};
    std::atomic<int> m_liveThreads{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

}  // namespace dp
