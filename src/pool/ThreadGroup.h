#pragma once
// Threads with one owner that joins them: each runs its function and ends;
// the owner joins the ended ones when it starts another, and all of them in
// JoinAll or its destructor. Nothing is ever detached.
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace dp {

class ThreadGroup {
  public:
    ThreadGroup() = default;
    ~ThreadGroup() { JoinAll(); }
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;

    // Runs fn on a new thread named `name` (up to 15 characters); false when
    // no thread could be made.
    bool Start(const char* name, std::function<void()> fn);
    // Waits for every thread started so far. Never from one of them.
    void JoinAll();
    // Threads started and not yet ended.
    int Running() const;

  private:
    struct Entry {
        std::thread thread;
        bool ended = false;  // under m_mutex; the thread only returns after this
    };
    void ReapLocked();

    mutable std::mutex m_mutex;
    std::list<Entry> m_threads;
};

}  // namespace dp
