#include "listops/ColumnSort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

#include "table/LookupFailure.h"
#include "text/Cp936.h"
#include "text/Number.h"

namespace dp::tests {
namespace {

// The binary insertion written out with two working lists of key texts and
// row indexes and 1-based positions, to hold the fast version against.
std::vector<int> InsertionSortByTheBook(const std::vector<std::string>& texts, bool ascending) {
    std::vector<std::string> keys;
    std::vector<int> indexes;
    for (size_t i = 0; i < texts.size(); ++i) {
        const double v = TextToNumber(texts[i]);
        const int m = static_cast<int>(keys.size());
        auto s = [&](int p) { return TextToNumber(keys[p - 1]); };
        int p;
        if (m == 0) {
            p = 1;
        } else if (v - s(m) >= -1e-7) {
            p = m + 1;
        } else if (v - s(1) <= 1e-7) {
            p = 1;
        } else {
            int lo = 1;
            int hi = m;
            while (lo < hi - 1) {
                const int mid = (lo + hi) / 2;
                const double d = v - s(mid);
                if (std::abs(d) <= 1e-7) {
                    lo = mid;
                    break;
                } else if (d < -1e-7) {
                    hi = mid;
                } else {
                    lo = mid;
                }
            }
            p = lo + 1;
        }
        keys.insert(keys.begin() + (p - 1), texts[i]);
        indexes.insert(indexes.begin() + (p - 1), static_cast<int>(i));
    }
    std::vector<int> order;
    const int n = static_cast<int>(indexes.size());
    for (int r = 0; r < n; ++r)
        order.push_back(ascending ? indexes[r] : indexes[n - 1 - r]);
    return order;
}

TEST(SortOrder, TieRulesPlaceEqualKeysByWhereTheyMeetTheList) {
    struct Case {
        std::vector<std::string> keys;
        std::vector<int> ascending;
    };
    const Case cases[] = {
        // Equal to the first entry: goes in front of it.
        {{"5", "3", "3"}, {2, 1, 0}},
        // Equal to the last entry: goes behind it.
        {{"3", "3", "5"}, {0, 1, 2}},
        // Equal to a probed entry inside the list: goes right after it.
        {{"1", "9", "5", "5"}, {0, 2, 3, 1}},
        // Within 1e-7 counts as equal; beyond it does not.
        {{"1.00000001", "1"}, {0, 1}},
        {{"1.0000002", "1"}, {1, 0}},
        // Texts are compared by their leading number.
        {{"39.00", "12人", "abc", "", "2026-01-05 10:00:00", "１２"}, {3, 2, 1, 5, 0, 4}},
        {{}, {}},
        {{"7"}, {0}},
    };
    for (const Case& c : cases) {
        std::vector<int> descending(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(SortOrder(c.keys, true), c.ascending) << testing::PrintToString(c.keys);
        EXPECT_EQ(SortOrder(c.keys, false), descending) << testing::PrintToString(c.keys);
    }
}

TEST(SortOrder, TextsWithoutNumbersKeepTheirOrderAscendingAndReverseDescending) {
    const std::vector<std::string> titles = {"连衣裙", "abc", "女装 夏", "", "x1"};
    EXPECT_EQ(SortOrder(titles, true), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(SortOrder(titles, false), (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST(KindOfColumn, NumbersTimeAndTexts) {
    const std::pair<int, ColumnKind> kinds[] = {
        {kColNumber, ColumnKind::Number},   {kColPage, ColumnKind::Number},
        {kColTitle, ColumnKind::Text},      {kColPrice, ColumnKind::Number},
        {kColCount, ColumnKind::Number},    {kColSeller, ColumnKind::Text},
        {kColDelist, ColumnKind::DateTime}, {kColAddress, ColumnKind::Text},
        {kColItemId, ColumnKind::Text},     {kColKeyword, ColumnKind::Text},
    };
    for (const auto& [column, kind] : kinds) {
        EXPECT_EQ(KindOfColumn(column), kind) << column;
    }
}

TEST(SortOrder, DelistTimesSortByDateTimeWithFailuresAndEmptiesLastBothWays) {
    const std::vector<std::string> cells = {
        "2026-12-13 10:00:00",  // 0
        ConnectionErrorText(),  // 1
        "2026-1-5 9:00:00",     // 2: earlier, though its text sorts later
        "",                     // 3
        "2026-12-13 10:00:00",  // 4: the same time as 0
        TimeErrorText(),        // 5
        "2025-12-31 23:59:59",  // 6
    };
    EXPECT_EQ(SortOrder(cells, ColumnKind::DateTime, true),
              (std::vector<int>{6, 2, 0, 4, 1, 3, 5}));
    EXPECT_EQ(SortOrder(cells, ColumnKind::DateTime, false),
              (std::vector<int>{0, 4, 2, 6, 1, 3, 5}));
    // Every time reads as the number of its year: the number sort leaves them.
    EXPECT_EQ(SortOrder({cells[0], cells[2]}, ColumnKind::Number, true), (std::vector<int>{0, 1}));
}

TEST(SortOrder, TextsSortByTheirGbkBytesWithEqualTextsInTheirOrder) {
    // GBK orders the common characters by pinyin: 啊 B0A1, 包 B0FC, 中 D6D0;
    // every double-byte character comes after ASCII.
    const std::vector<std::string> titles = {"中", "b", "包", "", "B", "啊", "b", "a"};
    EXPECT_EQ(SortOrder(titles, ColumnKind::Text, true),
              (std::vector<int>{3, 4, 7, 1, 6, 5, 2, 0}));
    EXPECT_EQ(SortOrder(titles, ColumnKind::Text, false),
              (std::vector<int>{0, 2, 5, 1, 6, 7, 4, 3}));
}

TEST(SortOrder, MatchesTheTwoListInsertionOnRandomKeysWithNearTies) {
    std::mt19937 rng(20261212);
    // Few distinct values, each also written a hair (within and beyond the
    // tolerance) off, so chains of non-transitive ties are common.
    const double near[] = {0.0, 4e-8, 9e-8, -6e-8, 2e-7};
    for (int round = 0; round < 400; ++round) {
        const int n = std::uniform_int_distribution<int>(0, 60)(rng);
        const int distinct = std::uniform_int_distribution<int>(1, 6)(rng);
        std::vector<std::string> texts;
        for (int i = 0; i < n; ++i) {
            const int base = std::uniform_int_distribution<int>(0, distinct - 1)(rng);
            const int off = std::uniform_int_distribution<int>(0, 4)(rng);
            const double v = base + near[off];
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.10f", v);
            texts.push_back(i % 7 == 0 ? "标题" : std::string(buf));
        }
        for (bool ascending : {true, false}) {
            ASSERT_EQ(SortOrder(texts, ascending), InsertionSortByTheBook(texts, ascending))
                << testing::PrintToString(texts);
        }
    }
}

ItemRow MakeRow(int number, const std::string& price, const std::string& count,
                const std::string& id) {
    ItemRow row;
    row[kColNumber] = std::to_string(number);
    row[kColPage] = "1";
    row[kColTitle] = std::string("标题") + std::to_string(number);
    row[kColPrice] = price;
    row[kColCount] = count;
    row[kColItemId] = id;
    return row;
}

void Fill(ItemTable& table, const std::vector<ItemRow>& rows) {
    const std::vector<RowId> ids = table.AppendEmptyRows(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        for (int k = 0; k < kItemColumnCount; ++k)
            table.SetCellById(ids[i], k, rows[i][k]);
    }
}

TEST(SortItemTable, WholeRowsMoveAndNumbersTravelWithThem) {
    ItemTable table;
    const std::vector<ItemRow> rows = {
        MakeRow(1, "39.00", "12", "101"),
        MakeRow(2, "120.5", "", "102"),
        MakeRow(3, "9.9", "300", "103"),
        MakeRow(4, "39", "7", "104"),
    };
    Fill(table, rows);
    const RowId idOfRow3 = table.IdAt(2);

    SortItemTable(table, kColPrice, false);

    const std::vector<ItemRow> expected = {rows[1], rows[3], rows[0], rows[2]};
    EXPECT_EQ(table.Snapshot(), expected);
    EXPECT_EQ(table.Column(kColNumber), (std::vector<std::string>{"2", "4", "1", "3"}));
    // The row keeps its identity, so a late write finds it at its new place.
    ASSERT_TRUE(table.SetCellById(idOfRow3, kColDelist, "2026-12-13 10:00:00"));
    EXPECT_EQ(table.Cell(3, kColDelist), "2026-12-13 10:00:00");
}

TEST(ColumnSorter, DirectionAlternatesWithEveryClickWhicheverColumn) {
    ItemTable table;
    Fill(table,
         {MakeRow(1, "5", "30", "1"), MakeRow(2, "1", "10", "2"), MakeRow(3, "3", "20", "3")});
    ColumnSorter sorter;

    sorter.OnHeaderClicked(table, kColPrice);  // first click: ascending
    EXPECT_EQ(table.Column(kColNumber), (std::vector<std::string>{"2", "3", "1"}));
    sorter.OnHeaderClicked(table, kColCount);  // second, another column: descending
    EXPECT_EQ(table.Column(kColNumber), (std::vector<std::string>{"1", "3", "2"}));
    sorter.OnHeaderClicked(table, kColCount);  // third: ascending again
    EXPECT_EQ(table.Column(kColNumber), (std::vector<std::string>{"2", "3", "1"}));

    // An empty table is left alone, but the click still counts.
    table.DeleteAllRows();
    sorter.OnHeaderClicked(table, kColPrice);
    EXPECT_EQ(sorter.Clicks(), 4u);
    Fill(table, {MakeRow(1, "1", "", "1"), MakeRow(2, "2", "", "2")});
    sorter.OnHeaderClicked(table, kColPrice);  // fifth: ascending
    EXPECT_EQ(table.Column(kColNumber), (std::vector<std::string>{"1", "2"}));
}

TEST(ColumnSorter, RemembersTheColumnAndDirectionOfTheLastSort) {
    ItemTable table;
    ColumnSorter sorter;
    EXPECT_FALSE(sorter.Last());
    Fill(table, {MakeRow(1, "5", "", "1"), MakeRow(2, "1", "", "2")});
    table.SetCell(0, kColDelist, "2026-3-1 00:00:00");
    table.SetCell(1, kColDelist, "2026-2-1 00:00:00");

    sorter.OnHeaderClicked(table, kColDelist);
    ASSERT_TRUE(sorter.Last());
    EXPECT_EQ(sorter.Last()->column, kColDelist);
    EXPECT_TRUE(sorter.Last()->ascending);
    EXPECT_EQ(table.Column(kColNumber), (std::vector<std::string>{"2", "1"}));

    sorter.OnHeaderClicked(table, kColTitle);
    EXPECT_EQ(sorter.Last()->column, kColTitle);
    EXPECT_FALSE(sorter.Last()->ascending);
}

TEST(SortItemTable, WritesByIdentityDuringSortsStayInTheirRows) {
    ItemTable table;
    const int n = 300;
    std::vector<ItemRow> rows;
    for (int i = 0; i < n; ++i) {
        rows.push_back(MakeRow(i + 1, std::to_string((i * 37) % 101), std::to_string(i % 13),
                               std::to_string(5000 + i)));
    }
    Fill(table, rows);
    std::vector<RowId> ids;
    for (int i = 0; i < n; ++i)
        ids.push_back(table.IdAt(i));

    // A lookup worker writes each item's delisting cell from its id while the
    // table is sorted again and again.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int round = 0; !done.load() || round < 2; ++round) {
            for (int i = 0; i < n; ++i) {
                table.SetCellById(ids[i], kColDelist, "t" + std::to_string(5000 + i));
            }
        }
    });
    ColumnSorter sorter;
    for (int click = 0; click < 40; ++click)
        sorter.OnHeaderClicked(table, 3 + click % 3);
    done = true;
    writer.join();

    for (const ItemRow& row : table.Snapshot()) {
        EXPECT_EQ(row[kColDelist], "t" + row[kColItemId]);
        const int number = std::stoi(row[kColNumber]);
        EXPECT_EQ(row[kColPrice], rows[number - 1][kColPrice]);
    }
}

}  // namespace
}  // namespace dp::tests
