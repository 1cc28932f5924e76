/*
 * Checks the clock seam. ClockNow and UnixNow read either the system clock or the innermost
 * ScopedClockOverride, and ClockWaitFor waits on a condition variable measured against that same
 * clock. While a TestClock lives, ClockNow reads it. In its manual mode a wait ends only when
 * Advance reaches the wait's end; in automatic mode each wait moves the clock on by its duration
 * at once. TestClock also records every wait's duration. Waiter pairs a flag guarded by a mutex
 * with its condition variable, so a wait can also end because the flag became true.
 */
#include "text/Clock.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace dp::tests {
namespace {

// A time point the given number of whole seconds after the system clock's epoch.
SystemTime At(int64_t seconds) {
    return SystemTime{std::chrono::seconds{seconds}};
}

TEST(Clock, OverridesNestAndRestore) {
    const auto before = std::chrono::system_clock::now();
    {
        ScopedClockOverride outer([] { return At(100); });
        EXPECT_EQ(ClockNow(), At(100));
        {
            ScopedClockOverride inner([] { return At(200); });
            EXPECT_EQ(ClockNow(), At(200));
        }
        // Leaving the inner scope restores the outer override, and leaving the outer scope
        // restores the real clock, which reads no earlier than before.
        EXPECT_EQ(ClockNow(), At(100));
    }
    EXPECT_GE(ClockNow(), before);
}

// Unix seconds are whole: a moment within a second reads as its start.
TEST(Clock, UnixSecondsAreTheClocksWholeSeconds) {
    // 1'765'000'000 s plus 999 ms truncates to 1'765'000'000 and does not round up to the next
    // second.
    ScopedClockOverride clock([] { return At(1'765'000'000) + std::chrono::milliseconds(999); });
    EXPECT_EQ(UnixNow(), 1'765'000'000);
}

// Four threads read ClockNow while the main thread installs and removes 200 overrides. Every read
// must be either some At(i) with i >= 1 or the real clock, never a torn or empty value.
TEST(Clock, ReadersOnOtherThreadsWhileTheOverrideChanges) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    std::atomic<int64_t> reads{0};
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const SystemTime t = ClockNow();
                EXPECT_GT(t, At(0));
                reads.fetch_add(1);
            }
        });
    }
    for (int i = 1; i <= 200; ++i) {
        ScopedClockOverride fixed([i] { return At(i); });
        (void)ClockNow();
    }
    // Waiting for at least 100 reads makes sure the readers really ran before they are stopped.
    while (reads.load() < 100)
        std::this_thread::yield();
    stop = true;
    for (std::thread& t : readers)
        t.join();
    // With every override gone, the real clock reads far past At(1000).
    EXPECT_GT(ClockNow(), At(1000));
}

using namespace std::chrono_literals;

// One waiter of the program's kind: a flag under a mutex, and its wake.
struct Waiter {
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;

    // The wait runs on another thread. The result is true when the condition held and false when
    // the time ran out.
    std::future<bool> Start(std::chrono::milliseconds duration) {
        return std::async(std::launch::async, [this, duration] {
            std::unique_lock lock(mutex);
            return ClockWaitFor(lock, wake, duration, [this] { return done; });
        });
    }
    // The flag is set under the mutex before the notify, so a waiter that checks done under the
    // same lock cannot miss the wake.
    void Finish() {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        wake.notify_all();
    }
};

bool Ready(std::future<bool>& f) {
    // A zero-length wait_for polls without blocking.
    return f.wait_for(0s) == std::future_status::ready;
}

TEST(ClockWait, ManualClockEndsAWaitOnlyWhenAdvancedPastItsEnd) {
    TestClock clock;
    const SystemTime start = clock.Now();
    EXPECT_EQ(ClockNow(), start);
    Waiter w;
    auto wait = w.Start(1000ms);
    // Blocks until the waiter has registered its wait, so the Advance calls below count against it
    // rather than landing before it starts.
    ASSERT_TRUE(clock.WaitForPendingWaits(1));
    clock.Advance(999ms);
    EXPECT_FALSE(Ready(wait));
    // 999 ms falls one millisecond short of the 1000 ms end; the extra 1 ms reaches start + 1000
    // ms and ends the wait.
    clock.Advance(1ms);
    EXPECT_FALSE(wait.get());  // the time passed, the condition did not hold
    EXPECT_EQ(ClockNow(), start + 1000ms);
    EXPECT_EQ(clock.Waits(), std::vector<std::chrono::milliseconds>{1000ms});
    EXPECT_EQ(clock.PendingWaits(), 0u);
}

TEST(ClockWait, TheConditionEndsAWaitAtOnceWithoutTheClockMoving) {
    TestClock clock;
    const SystemTime start = clock.Now();
    Waiter w;
    auto wait = w.Start(std::chrono::hours(1));
    ASSERT_TRUE(clock.WaitForPendingWaits(1));
    // Finish ends the hour-long wait without the clock moving at all.
    w.Finish();
    EXPECT_TRUE(wait.get());
    EXPECT_EQ(clock.Now(), start);

    // Already true: no wait at all.
    auto again = w.Start(std::chrono::hours(1));
    EXPECT_TRUE(again.get());
    // The second wait found the condition already true and recorded no wait, so one recorded wait
    // remains.
    EXPECT_EQ(clock.Waits().size(), 1u);
}

TEST(ClockWait, AutomaticClockAdvancesByEachWaitAndReturnsAtOnce) {
    TestClock clock(TestClock::Mode::Automatic);
    const SystemTime start = clock.Now();
    Waiter w;
    EXPECT_FALSE(w.Start(2000ms).get());
    EXPECT_FALSE(w.Start(1000ms).get());
    // The automatic clock moved by 2000 ms and then 1000 ms, 3000 ms in all. Both waits return
    // false because done is never set.
    EXPECT_EQ(clock.Now(), start + 3000ms);
    EXPECT_EQ(clock.Waits(), (std::vector<std::chrono::milliseconds>{2000ms, 1000ms}));
}

TEST(ClockWait, PendingWaitsEndWhenTheTestClockGoes) {
    Waiter w;
    std::future<bool> wait;
    {
        TestClock clock;
        wait = w.Start(std::chrono::hours(1));
        ASSERT_TRUE(clock.WaitForPendingWaits(1));
    }
    // Destroying the TestClock ends its pending wait, which reports that the condition did not
    // hold.
    EXPECT_FALSE(wait.get());
}

TEST(ClockWait, SystemClockWaitsRealTimeAndStillEndsOnTheCondition) {
    Waiter w;
    // On the real clock a 1 ms wait simply times out.
    EXPECT_FALSE(w.Start(1ms).get());
    auto wait = w.Start(std::chrono::hours(1));
    w.Finish();
    EXPECT_TRUE(wait.get());
}

}  // namespace
}  // namespace dp::tests
