/*
 * Checks the pure parts of a collect job: the rows a press reserves and where each page's run
 * starts, how the page choice text is read, the search address built for each source and sort, and
 * which item pattern each sort picks.
 */
#include "collect/CollectJob.h"

#include <gtest/gtest.h>

#include "collect/ItemPatterns.h"
#include "collect/SearchPageCollector.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

// Only source 1, sort 1 has a 48-row first page; every other page is 44 rows. Three pages there
// reserve 48 + 44 + 44 = 136, and page 2 starts at row 48.
TEST(CollectJob, ReservationAndRunsFollowWholeMarketByPopularity) {
    struct Case {
        int source, sort;
        int rows1, rows2, rows3, offset2, offset3, run1;
    };
    const Case cases[] = {
        {1, 1, 48, 92, 136, 48, 92, 48},
        {1, 2, 44, 88, 132, 44, 88, 44},
        {2, 1, 44, 88, 132, 44, 88, 44},
        {2, 2, 44, 88, 132, 44, 88, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << c.sort);
        EXPECT_EQ(ReservedRows(c.source, c.sort, 1), c.rows1);
        EXPECT_EQ(ReservedRows(c.source, c.sort, 2), c.rows2);
        EXPECT_EQ(ReservedRows(c.source, c.sort, 3), c.rows3);
        EXPECT_EQ(PageOffset(c.source, c.sort, 1), 0);
        EXPECT_EQ(PageOffset(c.source, c.sort, 2), c.offset2);
        EXPECT_EQ(PageOffset(c.source, c.sort, 3), c.offset3);
        EXPECT_EQ(PageRunLength(c.source, c.sort, 1), c.run1);
        EXPECT_EQ(PageRunLength(c.source, c.sort, 2), 44);
        EXPECT_EQ(PageRunLength(c.source, c.sort, 3), 44);
    }
}

// Only 前1页 to 前3页 are read. An empty text and 前4页 both fall back to one page.
TEST(CollectJob, PagesOfTheChoiceText) {
    EXPECT_EQ(PagesOfChoice("前3页"), 3);
    EXPECT_EQ(PagesOfChoice("前2页"), 2);
    EXPECT_EQ(PagesOfChoice("前1页"), 1);
    EXPECT_EQ(PagesOfChoice(""), 1);
    EXPECT_EQ(PagesOfChoice("前4页"), 1);
}

TEST(SearchAddress, FourFormsWithTheEncodedKeywordAndTheOffset) {
    const std::string host = "http://127.0.0.1:8080";
    struct Case {
        CollectJob job;
        const char* expected;
    };
    // Sort 1 gives renqi-desc plus bcoffset=1 and sort 2 gives sale-desc; source 1 gives tab=all
    // and source 2 gives tab=mall. s is (page - 1) * 44, so page 3 gives 88. The fourth field, 136
    // in the last case, leaves the address unchanged.
    const Case cases[] = {
        {{1, 1, 1, 0, "ab"},
         "/search?&promote=0&sort=renqi-desc&tab=all&q=%61%62&apassall=1&bcoffset=1&s=0"},
        {{1, 2, 3, 0, "ab"}, "/search?&promote=0&sort=sale-desc&tab=all&q=%61%62&apassall=1&s=88"},
        {{2, 1, 1, 0, "ab"},
         "/search?&promote=0&sort=renqi-desc&tab=mall&q=%61%62&apassall=1&bcoffset=1&s=0"},
        {{2, 2, 2, 136, "ab"},
         "/search?&promote=0&sort=sale-desc&tab=mall&q=%61%62&apassall=1&s=44"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(SearchAddress(host, c.job), host + c.expected);
    }
}

TEST(ItemPattern, SortSelectsPaymentsOrReceipts) {
    // What each pattern cuts out of a page is tested with the regex object.
    EXPECT_EQ(&ItemPattern(1), &PaymentsPattern());
    EXPECT_EQ(&ItemPattern(2), &ReceiptsPattern());
}

}  // namespace
}  // namespace dp::tests
