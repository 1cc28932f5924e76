#pragma once
// Clocks for tests, installed through the program's clock seam: a fixed or
// computed "now" (ScopedClockOverride), and a test clock whose waits end only
// when the test advances it (TestClock). The program holds neither.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "text/Clock.h"

namespace dp {

// Replaces "now" until the guard is destroyed; waits stay those of the clock
// in use before.
class ScopedClockOverride {
  public:
    explicit ScopedClockOverride(std::function<SystemTime()> now)
        : m_clock(std::make_shared<Fixed>(std::move(now))), m_installation(m_clock) {
        m_clock->previous = m_installation.Previous();
    }
    ScopedClockOverride(const ScopedClockOverride&) = delete;
    ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

  private:
    struct Fixed final : Clock {
        explicit Fixed(std::function<SystemTime()> f) : now(std::move(f)) {}
        SystemTime Now() override { return now(); }
        bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                     std::chrono::milliseconds duration,
                     const std::function<bool()>& done) override {
            return previous ? previous->WaitFor(lock, wake, duration, done)
                            : wake.wait_for(lock, duration, done);
        }
        const std::function<SystemTime()> now;
        std::shared_ptr<Clock> previous;
    };
    std::shared_ptr<Fixed> m_clock;
    ClockInstallation m_installation;
};

// A test clock (one at a time): ClockNow() reads its time, and every
// ClockWaitFor waits on it instead of on real time. Manual: a wait lasts
// until the test advances the clock past its end. Automatic: a wait advances
// the clock by its own length and returns at once. Either way a wait still
// ends at once when its condition holds. When the clock goes, the waits
// still pending on it end.
class TestClock {
  public:
    enum class Mode { Manual, Automatic };
    explicit TestClock(Mode mode = Mode::Manual,
                       SystemTime start = SystemTime{} + std::chrono::hours(24 * 20000))
        : m_state(std::make_shared<State>(mode, start)), m_installation(m_state) {}
    ~TestClock() { m_state->End(); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    SystemTime Now() const { return m_state->Now(); }
    void Advance(std::chrono::milliseconds by) { m_state->Advance(by); }
    // Waits pending now; waits begun so far, with their lengths in order.
    size_t PendingWaits() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->pending.size();
    }
    std::vector<std::chrono::milliseconds> Waits() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->waits;
    }
    // Blocks (real time, up to limit) until n waits are pending; for a test
    // that must advance only once the program waits.
    bool WaitForPendingWaits(size_t n,
                             std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        std::unique_lock lock(m_state->mutex);
        return m_state->pendingChanged.wait_for(lock, limit,
                                                [&] { return m_state->pending.size() >= n; });
    }

  private:
    // A wait pending on the clock. Advancing the clock notifies it under the
    // waiter's own mutex, so the notification cannot fall between the
    // waiter's look at the time and its sleep. `alive` (under `guard`) keeps
    // a late notification away from a wait that has ended.
    struct PendingWait {
        std::mutex guard;
        bool alive = true;
        std::mutex* mutex = nullptr;
        std::condition_variable* wake = nullptr;
    };

    struct State final : Clock {
        State(Mode mode, SystemTime start)
            : automatic(mode == Mode::Automatic), nowMs(ToMs(start)) {}

        static int64_t ToMs(SystemTime t) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch())
                .count();
        }
        SystemTime Now() override { return SystemTime{std::chrono::milliseconds(nowMs.load())}; }

        bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                     std::chrono::milliseconds duration,
                     const std::function<bool()>& done) override {
            if (done())
                return true;
            // A waiter that took the clock just as it went waits real time.
            if (!active.load())
                return wake.wait_for(lock, duration, done);
            auto wait = std::make_shared<PendingWait>();
            wait->mutex = lock.mutex();
            wait->wake = &wake;
            int64_t end = 0;
            {
                std::lock_guard stateLock(mutex);
                waits.push_back(duration);
                end = nowMs.load() + duration.count();
                if (automatic)
                    nowMs.store(std::max(nowMs.load(), end));
                else
                    pending.push_back(wait);
            }
            pendingChanged.notify_all();
            while (!done() && active.load() && nowMs.load() < end)
                wake.wait(lock);
            // Leave the list without the caller's mutex: a notifier holds
            // `guard` while it takes that mutex.
            lock.unlock();
            {
                std::lock_guard guard(wait->guard);
                wait->alive = false;
            }
            {
                std::lock_guard stateLock(mutex);
                std::erase(pending, wait);
            }
            pendingChanged.notify_all();
            lock.lock();
            return done();
        }

        void Advance(std::chrono::milliseconds by) {
            std::vector<std::shared_ptr<PendingWait>> waiting;
            {
                std::lock_guard lock(mutex);
                nowMs.fetch_add(by.count());
                waiting = pending;
            }
            Notify(waiting);
        }

        void End() {
            std::vector<std::shared_ptr<PendingWait>> waiting;
            {
                std::lock_guard lock(mutex);
                active.store(false);
                waiting = pending;
            }
            Notify(waiting);
        }

        // Wakes the waits; called without `mutex` (a waiter takes it while it
        // holds its own).
        static void Notify(const std::vector<std::shared_ptr<PendingWait>>& waiting) {
            for (const auto& wait : waiting) {
                std::lock_guard guard(wait->guard);
                if (wait->alive) {
                    std::lock_guard lock(*wait->mutex);
                    wait->wake->notify_all();
                }
            }
        }

        const bool automatic;
        std::atomic<int64_t> nowMs;
        std::atomic<bool> active{true};
        std::mutex mutex;
        std::vector<std::shared_ptr<PendingWait>> pending;  // under mutex
        std::vector<std::chrono::milliseconds> waits;       // under mutex
        std::condition_variable pendingChanged;
    };

    std::shared_ptr<State> m_state;
    ClockInstallation m_installation;
};

}  // namespace dp
