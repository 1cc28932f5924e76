#include "text/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace dp::tests {
namespace {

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
        EXPECT_EQ(ClockNow(), At(100));
    }
    EXPECT_GE(ClockNow(), before);
}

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
    while (reads.load() < 100)
        std::this_thread::yield();
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_GT(ClockNow(), At(1000));
}

}  // namespace
}  // namespace dp::tests
