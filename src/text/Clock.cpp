#include "text/Clock.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace dp {
namespace {

// A wait pending on the test clock. Advancing the clock notifies it under
// the waiter's own mutex, so the notification cannot fall between the
// waiter's look at the time and its sleep. `alive` (under `guard`) keeps
// a late notification away from a wait that has ended.
struct PendingWait {
    std::mutex guard;
    bool alive = true;
    std::mutex* mutex;
    std::condition_variable* wake;
};

struct ClockState {
    std::mutex mutex;
    std::function<SystemTime()> now;  // empty: the system clock
    std::atomic<bool> overridden{false};

    // The test clock; its time is read by waiters without the mutex.
    std::atomic<bool> testClock{false};
    std::atomic<bool> automatic{false};
    std::atomic<int64_t> testNowMs{0};
    std::vector<std::shared_ptr<PendingWait>> pending;  // under mutex
    std::vector<std::chrono::milliseconds> waits;       // under mutex
    std::condition_variable pendingChanged;
};

ClockState& State() {
    // Never destroyed: detached threads (a pool's manager) may still be
    // waiting on the clock while the process runs its exit handlers.
    static ClockState& state = *new ClockState;
    return state;
}

int64_t ToMs(SystemTime t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Wakes every pending wait; called without the state's mutex (a waiter takes
// that mutex while it holds its own).
void NotifyPending(std::vector<std::shared_ptr<PendingWait>> pending) {
    for (const auto& wait : pending) {
        std::lock_guard guard(wait->guard);
        if (wait->alive) {
            std::lock_guard lock(*wait->mutex);
            wait->wake->notify_all();
        }
    }
}

}  // namespace

SystemTime ClockNow() {
    ClockState& state = State();
    if (!state.overridden.load(std::memory_order_acquire))
        return std::chrono::system_clock::now();
    std::function<SystemTime()> now;
    {
        std::lock_guard lock(state.mutex);
        now = state.now;
    }
    // Called outside the lock: the copy stays valid even if the override ends meanwhile.
    return now ? now() : std::chrono::system_clock::now();
}

bool ClockWaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                  std::chrono::milliseconds duration, const std::function<bool()>& done) {
    ClockState& state = State();
    if (!state.testClock.load()) {
        return wake.wait_for(lock, duration, done);
    }
    if (done()) {
        return true;
    }
    auto wait = std::make_shared<PendingWait>();
    wait->mutex = lock.mutex();
    wait->wake = &wake;
    int64_t end;
    {
        std::lock_guard stateLock(state.mutex);
        state.waits.push_back(duration);
        end = state.testNowMs.load() + duration.count();
        if (state.automatic.load()) {
            state.testNowMs.store(std::max(state.testNowMs.load(), end));
        } else {
            state.pending.push_back(wait);
        }
    }
    state.pendingChanged.notify_all();
    while (!done() && state.testClock.load() && state.testNowMs.load() < end) {
        wake.wait(lock);
    }
    // Leave the list without the caller's mutex: a notifier holds `guard`
    // while it takes that mutex.
    lock.unlock();
    {
        std::lock_guard guard(wait->guard);
        wait->alive = false;
    }
    {
        std::lock_guard stateLock(state.mutex);
        std::erase(state.pending, wait);
    }
    state.pendingChanged.notify_all();
    lock.lock();
    return done();
}

ScopedClockOverride::ScopedClockOverride(std::function<SystemTime()> now) {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    m_previous = std::move(state.now);
    state.now = std::move(now);
    state.overridden.store(static_cast<bool>(state.now), std::memory_order_release);
}

ScopedClockOverride::~ScopedClockOverride() {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.now = std::move(m_previous);
    state.overridden.store(static_cast<bool>(state.now), std::memory_order_release);
}

TestClock::TestClock(Mode mode, SystemTime start)
    : m_override([] { return SystemTime{std::chrono::milliseconds(State().testNowMs.load())}; }) {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.testNowMs.store(ToMs(start));
    state.automatic.store(mode == Mode::Automatic);
    state.waits.clear();
    state.testClock.store(true);
}

TestClock::~TestClock() {
    ClockState& state = State();
    std::vector<std::shared_ptr<PendingWait>> pending;
    {
        std::lock_guard lock(state.mutex);
        state.testClock.store(false);
        pending = state.pending;
    }
    NotifyPending(std::move(pending));
}

SystemTime TestClock::Now() const {
    return SystemTime{std::chrono::milliseconds(State().testNowMs.load())};
}

void TestClock::Advance(std::chrono::milliseconds by) {
    ClockState& state = State();
    std::vector<std::shared_ptr<PendingWait>> pending;
    {
        std::lock_guard lock(state.mutex);
        state.testNowMs.fetch_add(by.count());
        pending = state.pending;
    }
    NotifyPending(std::move(pending));
}

size_t TestClock::PendingWaits() const {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    return state.pending.size();
}

std::vector<std::chrono::milliseconds> TestClock::Waits() const {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    return state.waits;
}

bool TestClock::WaitForPendingWaits(size_t n, std::chrono::milliseconds limit) const {
    ClockState& state = State();
    std::unique_lock lock(state.mutex);
    return state.pendingChanged.wait_for(lock, limit, [&] { return state.pending.size() >= n; });
}

}  // namespace dp
