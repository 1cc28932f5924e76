// A search page with more items than its page owns rows.
#include <gtest/gtest.h>

#include <memory>

#include "sim/PageMarkup.h"
#include "support/HostSession.h"
#include "support/TestServer.h"
#include "text/Cp936.h"
#include "text/Number.h"

namespace dp::tests {
namespace {

TEST(SurplusMatches, AreDroppedNotWrittenIntoTheNextPagesRows) {
    const auto items = sim::MakeItems("many", 1, 1, 0, 50, "http://127.0.0.1:1", 1'700'000'000);
    // Every search page lists the same 50 items.
    TestServer server(sim::SimServer::Answer(
        sim::HttpAnswer("200 OK", Utf8ToGbkText(sim::RenderSearchPage(items, false, 100'000, 7)))));
    Endpoints urls;
    urls.searchHost = server.BaseUrl();
    HostSession s(urls);
    s.window->SetKeyword("many");
    s.window->SetChoices(1, 1, 2);
    s.Press();
    ASSERT_TRUE(s.WaitForCompletion());

    const ItemTable& table = s.table;
    ASSERT_EQ(table.RowCount(), 92);
    // Page 1 owns rows 0..47, page 2 rows 48..91.
    for (int row = 0; row < 92; ++row) {
        const int match = row < 48 ? row : row - 48;
        SCOPED_TRACE(row);
        EXPECT_EQ(table.Cell(row, kColItemId), items[match].id);
        EXPECT_EQ(table.Cell(row, kColNumber), IntegerToText(row + 1));
        EXPECT_EQ(table.Cell(row, kColPage), row < 48 ? "1" : "2");
    }
}

}  // namespace
}  // namespace dp::tests
