#include "pool/WorkerPool.h"

#include "support/TestClock.h"
#include "support/ThreadCount.h"
#include "text/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dp::tests {
namespace {

using namespace std::chrono_literals;

// Polls a condition for up to five seconds (the pool starts a worker every 10 ms).
bool Eventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(2ms);
    }
    return condition();
}

// The pool's threads alive in the process, told apart by their names (the
// sanitizers start threads of their own at moments of their choosing).
int ThreadsOfProcess() {
    return ThreadsNamed("dp-pool");
}

// The thread count once threads of earlier tests have finished ending: the
// same value over 100 ms.
int SettledThreadsOfProcess() {
    int last = ThreadsOfProcess();
    int same = 0;
    for (int i = 0; i < 250 && same < 5; ++i) {
        std::this_thread::sleep_for(20ms);
        const int now = ThreadsOfProcess();
        same = now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}

// Tasks record the order in which they start and then wait for a permit, so
// a test decides when each task may finish. Shared by the tasks, so it
// outlives any pool that still runs one.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<int32_t> started;
    int permits = 0;
    bool open = false;
    int finished = 0;

    TaskRoutine Routine(const std::shared_ptr<Gate>& self) {
        return [self](int32_t key, int32_t) {
            std::unique_lock lock(self->mutex);
            self->started.push_back(key);
            self->cv.notify_all();
            self->cv.wait(lock, [&] { return self->open || self->permits > 0; });
            if (!self->open) {
                --self->permits;
            }
            ++self->finished;
            self->cv.notify_all();
        };
    }
    void Permit() {
        std::lock_guard lock(mutex);
        ++permits;
        cv.notify_all();
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
    size_t Started() {
        std::lock_guard lock(mutex);
        return started.size();
    }
    int Finished() {
        std::lock_guard lock(mutex);
        return finished;
    }
};

TEST(WorkerPoolTest, WithoutAPoolEveryOperationGivesItsFailureValue) {
    WorkerPool pool;
    EXPECT_EQ(pool.Post(1, 2), -1);
    EXPECT_EQ(pool.PendingCount(), -1);
    EXPECT_EQ(pool.MaxThreads(), 65535);
    EXPECT_EQ(pool.LiveCount(), 65535);
    EXPECT_EQ(pool.SetMaxThreads(3), 0);
    EXPECT_EQ(pool.Pause(), 0);
    EXPECT_EQ(pool.Resume(), 0);
    EXPECT_EQ(pool.Stop(), 0);
    EXPECT_EQ(pool.Stop(true), 0);
}

TEST(WorkerPoolTest, ThreePostsStartAtMostThreeWorkers) {
    auto gate = std::make_shared<Gate>();
    WorkerPool pool;
    EXPECT_GT(pool.Create(gate->Routine(gate), 10), 0);
    EXPECT_EQ(pool.MaxThreads(), 10);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_GE(pool.Post(i, 0), 1);
    }
    ASSERT_TRUE(Eventually([&] { return gate->Started() == 3; }));
    std::this_thread::sleep_for(100ms);  // room for a wrong extra start
    EXPECT_EQ(pool.LiveCount(), 3);
    EXPECT_EQ(pool.PendingCount(), 3);
    gate->Open();
    EXPECT_TRUE(Eventually([&] { return pool.PendingCount() == 0; }));
    EXPECT_EQ(pool.LiveCount(), 3);  // idle workers stay
}

TEST(WorkerPoolTest, WorkersStartOneAPauseOfTenMillisecondsOnTheClock) {
    TestClock clock;
    // Tasks that wait for the gate keep every started worker busy.
    auto busy = std::make_shared<Gate>();
    WorkerPool pool;
    ASSERT_GT(pool.Create(busy->Routine(busy), 10), 0);
    for (int i = 1; i <= 3; ++i) {
        pool.Post(i, 0);
    }
    for (size_t started = 1; started <= 3; ++started) {
        // A worker starts, then the manager pauses before the next one.
        ASSERT_TRUE(Eventually([&] { return busy->Started() == started; }));
        ASSERT_TRUE(clock.WaitForPendingWaits(1));
        EXPECT_EQ(pool.LiveCount(), static_cast<int>(started));
        clock.Advance(9ms);
        EXPECT_EQ(clock.PendingWaits(), 1u);
        clock.Advance(1ms);
    }
    EXPECT_EQ(clock.Waits(), std::vector<std::chrono::milliseconds>(3, 10ms));
    busy->Open();
    EXPECT_TRUE(Eventually([&] { return pool.PendingCount() == 0; }));
    EXPECT_EQ(pool.LiveCount(), 3);
}

TEST(WorkerPoolTest, HundredPostsStartTenWorkersAndRunInPostingOrder) {
    auto gate = std::make_shared<Gate>();
    WorkerPool pool;
    ASSERT_GT(pool.Create(gate->Routine(gate), 10), 0);
    for (int i = 1; i <= 100; ++i) {
        pool.Post(i, 0);
    }
    ASSERT_TRUE(Eventually([&] { return gate->Started() == 10; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(pool.LiveCount(), 10);
    EXPECT_EQ(pool.PendingCount(), 100);
    {
        std::lock_guard lock(gate->mutex);
        std::vector<int32_t> firstTen = gate->started;
        std::sort(firstTen.begin(), firstTen.end());
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(firstTen[i], i + 1);
        }
    }
    // One permit lets exactly one task finish; its worker takes the next
    // packet, which must be the next one posted.
    for (int next = 11; next <= 100; ++next) {
        gate->Permit();
        ASSERT_TRUE(Eventually([&] { return gate->Started() == static_cast<size_t>(next); }));
        std::lock_guard lock(gate->mutex);
        ASSERT_EQ(gate->started.back(), next);
    }
    gate->Open();
    EXPECT_TRUE(Eventually([&] { return pool.PendingCount() == 0; }));
    EXPECT_EQ(gate->Finished(), 100);
    EXPECT_EQ(pool.LiveCount(), 10);
}

TEST(WorkerPoolTest, LoweringTheMaximumEndsWorkersAfterTheirTask) {
    auto gate = std::make_shared<Gate>();
    WorkerPool pool;
    ASSERT_GT(pool.Create(gate->Routine(gate), 10), 0);
    for (int i = 1; i <= 20; ++i) {
        pool.Post(i, 0);
    }
    ASSERT_TRUE(Eventually([&] { return pool.LiveCount() == 10; }));
    EXPECT_EQ(pool.SetMaxThreads(4), 1);
    EXPECT_EQ(pool.MaxThreads(), 4);
    EXPECT_EQ(pool.SetMaxThreads(4), 1);
    gate->Open();
    EXPECT_TRUE(Eventually([&] { return pool.PendingCount() == 0; }));
    EXPECT_TRUE(Eventually([&] { return pool.LiveCount() == 4; }));
    EXPECT_EQ(gate->Finished(), 20);
}

TEST(WorkerPoolTest, PausedPoolStartsNothingUntilResumed) {
    auto gate = std::make_shared<Gate>();
    gate->Open();
    WorkerPool pool;
    ASSERT_GT(pool.Create(gate->Routine(gate), 10), 0);
    EXPECT_EQ(pool.Pause(), 1);
    pool.Post(1, 0);
    pool.Post(2, 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(gate->Started(), 0u);
    EXPECT_EQ(pool.LiveCount(), 0);
    EXPECT_EQ(pool.Resume(), 1);
    EXPECT_TRUE(Eventually([&] { return gate->Finished() == 2; }));
}

TEST(WorkerPoolTest, ReplacedPoolFinishesItsTasksAndEndsItsThreads) {
    const int before = SettledThreadsOfProcess();
    auto gate = std::make_shared<Gate>();
    WorkerPool pool;
    ASSERT_GT(pool.Create(gate->Routine(gate), 10), 0);
    for (int i = 1; i <= 5; ++i) {
        pool.Post(i, 0);
    }
    ASSERT_TRUE(Eventually([&] { return gate->Started() == 5; }));
    EXPECT_EQ(ThreadsOfProcess(), before + 1 + 5);  // manager and five workers

    auto second = std::make_shared<Gate>();
    second->Open();
    ASSERT_GT(pool.Create(second->Routine(second), 10), 0);
    EXPECT_EQ(pool.PendingCount(), 0);  // the new pool starts from zero
    EXPECT_EQ(pool.LiveCount(), 0);
    gate->Open();
    EXPECT_TRUE(Eventually([&] { return gate->Finished() == 5; }));
    // Only the new pool's manager is left.
    EXPECT_TRUE(Eventually([&] { return ThreadsOfProcess() == before + 1; }));

    pool.Post(7, 0);
    EXPECT_TRUE(Eventually([&] { return second->Finished() == 1; }));
}

TEST(WorkerPoolTest, StopReleasesIdleWorkersAndThenThePoolIsGone) {
    const int before = SettledThreadsOfProcess();
    auto gate = std::make_shared<Gate>();
    gate->Open();
    WorkerPool pool;
    ASSERT_GT(pool.Create(gate->Routine(gate), 10), 0);
    for (int i = 1; i <= 3; ++i) {
        pool.Post(i, 0);
    }
    ASSERT_TRUE(Eventually([&] { return gate->Finished() == 3; }));
    EXPECT_EQ(pool.Stop(), 1);
    EXPECT_TRUE(Eventually([&] { return pool.PendingCount() == -1; }));
    EXPECT_EQ(pool.Post(4, 0), -1);
    EXPECT_EQ(pool.Stop(), 0);
    EXPECT_TRUE(Eventually([&] { return ThreadsOfProcess() == before; }));
}

TEST(WorkerPoolTest, DestroyingThePoolLetsRunningTasksEndDropsTheQueueAndJoinsEveryThread) {
    const int before = SettledThreadsOfProcess();
    // A replaced pool whose one task still runs, and the current pool with
    // two tasks running and three queued.
    auto first = std::make_shared<Gate>();
    auto gate = std::make_shared<Gate>();
    auto pool = std::make_unique<WorkerPool>();
    ASSERT_GT(pool->Create(first->Routine(first), 2), 0);
    pool->Post(1, 0);
    ASSERT_TRUE(Eventually([&] { return first->Started() == 1; }));
    ASSERT_GT(pool->Create(gate->Routine(gate), 2), 0);
    for (int i = 1; i <= 5; ++i)
        pool->Post(i, 0);
    ASSERT_TRUE(Eventually([&] { return gate->Started() == 2; }));
    // What the destruction does first; the queued tasks never run.
    EXPECT_EQ(pool->Stop(true), 1);

    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        pool.reset();
        destroyed = true;
    });
    // The running tasks hold the destruction until they end.
    EXPECT_FALSE(destroyed.load());
    first->Open();
    gate->Open();
    destroyer.join();
    EXPECT_EQ(first->Finished(), 1);
    EXPECT_EQ(gate->Finished(), 2);
    // Every thread of both pools has been joined.
    EXPECT_EQ(ThreadsOfProcess(), before);
}

TEST(WorkerPoolTest, CopiesShareTheCurrentPool) {
    auto gate = std::make_shared<Gate>();
    gate->Open();
    WorkerPool pool;
    WorkerPool copy(pool);
    ASSERT_GT(pool.Create(gate->Routine(gate), 2), 0);
    EXPECT_EQ(copy.MaxThreads(), 2);
    copy.Post(5, 6);
    EXPECT_TRUE(Eventually([&] { return gate->Finished() == 1; }));
}

}  // namespace
}  // namespace dp::tests
