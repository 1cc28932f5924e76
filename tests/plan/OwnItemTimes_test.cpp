// Own items' times carry the moment they were found: a failed lookup never
// replaces a known time, and a time goes due after a week or once the
// item's planned relist moment has come.
#include <gtest/gtest.h>

#include "plan/DelistPlan.h"
#include "plan/OwnItemRows.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

// kFound is when the known times in these cases were found. kLater is the moment passed to
// WithTimes, so any time written by a lookup is dated kLater.
const DateTime kFound = MakeDateTime(2026, 12, 14, 9, 12, 30);
const DateTime kLater = MakeDateTime(2026, 12, 15, 8, 0, 0);

// Builds an own item that already holds a delist time and stamps when that time was found, so each
// case can choose how old its time is.
OwnItem Dated(const std::string& time, const DateTime& found) {
    OwnItem item("620000000001", "", time);
    item.foundAt = found;
    return item;
}

// Each case passes one lookup result for the same id through WithTimes at kLater. It then checks
// the text, the found moment and the failure the item holds afterwards.
TEST(OwnItemTimes, WhatALookupLeaves) {
    const OwnItem known = Dated("2026-12-17 21:05:00", kFound);
    const struct {
        const char* name;
        OwnItem before;
        std::string found;  // UTF-8
        std::string time;   // what the item holds after
        DateTime foundAt;
        std::string failure;
    } cases[] = {
        {"AFailureKeepsTheTime", known, "连接错误！", "2026-12-17 21:05:00", kFound, "连接错误！"},
        {"ANewTimeIsDatedAndClearsTheFailure",
         [&] {
             // A copy of the known item whose last lookup failed: a real time must clear that
             // failure and restamp the item with kLater.
             OwnItem failed = known;
             failed.failure = "连接错误！";
             return failed;
         }(),
         "2026-12-24 20:30:00", "2026-12-24 20:30:00", kLater, ""},
        {"AFailureWithoutATimeStands", OwnItem("620000000001"), "错误时间！", "错误时间！",
         EarliestDateTime(), ""},
        {"NothingWrittenLeavesItAsItWas", known, "", "2026-12-17 21:05:00", kFound, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // WithTimes takes the items and a list of id-to-found-text pairs; the single item comes
        // back at index 0. An empty found text leaves the item exactly as it was.
        const OwnItem after = WithTimes({c.before}, {{"620000000001", c.found}}, kLater)[0];
        EXPECT_EQ(after.delistText, c.time);
        EXPECT_EQ(after.foundAt, c.foundAt);
        EXPECT_EQ(after.failure, c.failure);
    }
}

// With now at 12-20 12:00, kFound (12-14 09:12) is six days back and 12-12 11:00 is eight, so the
// one-week limit falls between them. An unknown found moment is always due.
TEST(OwnItemTimes, WhenATimeIsDue) {
    const DateTime now = MakeDateTime(2026, 12, 20, 12, 0, 0);
    OwnItem planned = Dated("2026-12-17 21:05:00", kFound);
    // This relist moment (12-18 21:30) has passed by now and the time was found before it, so the
    // time is due. comingUp moves it past now, and foundAfter dates the find after it; neither is
    // due.
    planned.plannedRelist = MakeDateTime(2026, 12, 18, 21, 30, 0);
    OwnItem comingUp = planned;
    comingUp.plannedRelist = MakeDateTime(2026, 12, 21, 21, 30, 0);
    OwnItem foundAfter = planned;
    foundAfter.foundAt = MakeDateTime(2026, 12, 19, 8, 0, 0);
    const struct {
        const char* name;
        OwnItem item;
        bool due;
    } cases[] = {
        {"NoTime", OwnItem("620000000001"), true},
        {"AFailure", OwnItem("620000000001", "", "连接错误！"), true},
        {"FoundSixDaysAgo", Dated("2026-12-17 21:05:00", kFound), false},
        {"FoundEightDaysAgo", Dated("2026-12-17 21:05:00", MakeDateTime(2026, 12, 12, 11, 0, 0)),
         true},
        {"FoundWhenNotKnown", Dated("2026-12-17 21:05:00", EarliestDateTime()), true},
        {"FoundBeforeARelistMomentThatHasCome", planned, true},
        {"FoundBeforeARelistMomentStillToCome", comingUp, false},
        {"FoundAfterTheRelistMoment", foundAfter, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LookupDue(c.item, now), c.due);
    }
}

// One time found at kLater, one at kFound and one at an unknown moment. oldestFound names kFound
// and ignores the unknown moment, which the summary counts separately as one item.
TEST(OwnItemTimes, ThePlanNamesTheOldestTimeItUsed) {
    std::vector<OwnItem> items = {Dated("2026-12-17 21:05:00", kLater),
                                  Dated("2026-12-15 22:05:00", kFound),
                                  Dated("2026-12-16 22:05:00", EarliestDateTime())};
    const DateTime now = MakeDateTime(2026, 12, 15, 10, 0, 0);
    const DelistPlan plan = MakeDelistPlan(items, AnalyseSlots({}, now), now);
    EXPECT_EQ(plan.summary.oldestFound, kFound);
    const std::string text = PlanSummaryText(plan);
    EXPECT_NE(text.find("；用到的下架时间最早的查于 12-14 09:12；1件的下架时间不知何时查到。"),
              std::string::npos)
        << text;
    // FoundAtText drops the year and the seconds: 2026-12-14 09:12:30 becomes 12-14 09:12.
    EXPECT_EQ(FoundAtText(kFound), "查于 12-14 09:12");
}

}  // namespace
}  // namespace dp::tests
