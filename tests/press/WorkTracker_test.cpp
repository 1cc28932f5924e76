#include "press/WorkTracker.h"

#include <gtest/gtest.h>

namespace dp::tests {
namespace {

TEST(WorkTracker, LastReleaseReportsOnceWithTheItemsFoundSinceTheCountWasZero) {
    WorkTracker work;
    const uint64_t first = work.BeginPress();
    work.Add(3);
    work.NoteItemsFound();
    EXPECT_FALSE(work.Done().last);
    // A second press while the first still runs: one count for both.
    const uint64_t second = work.BeginPress(2);
    EXPECT_GT(second, first);
    EXPECT_EQ(work.Outstanding(), 4);
    EXPECT_FALSE(work.Done(3).last);
    const WorkTracker::Release last = work.Done();
    EXPECT_TRUE(last.last);
    EXPECT_TRUE(last.itemsFound);
    EXPECT_EQ(last.generation, second);
    EXPECT_EQ(work.Outstanding(), 0);
    // Nothing outstanding: a stray release never announces a second time.
    EXPECT_FALSE(work.Done().last);

    // The next run starts without the earlier run's items.
    work.BeginPress();
    work.Add(1);
    const WorkTracker::Release empty = work.Done();
    EXPECT_TRUE(empty.last);
    EXPECT_FALSE(empty.itemsFound);
}

}  // namespace
}  // namespace dp::tests
