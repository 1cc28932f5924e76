#pragma once
// Sorting the item table by one column, each column by its kind: numbers by
// value, the delisting time by date-time, texts by their GBK bytes. Rows move
// whole and keep their numbers and their identity.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "table/ItemTable.h"

namespace dp {

enum class ColumnKind {
    Number,    // by the leading number of the text
    DateTime,  // by date-time; cells that hold no time come after every time
    Text,      // by GBK bytes
};

// The kind of each column; a column not named here is a text column.
ColumnKind KindOfColumn(int column);

// The order of the rows after a sort by the given column texts: entry r is the
// row (0-based, as before the sort) that goes to position r.
//
// Number: keys within 1e-7 of each other count as equal; the ties fall as the
// binary insertion places them, and descending is the exact reverse of
// ascending.
// DateTime: cells that hold a time first, earliest (ascending) or latest
// (descending) first; then the failure texts and empty cells, in both
// directions, in the order they had. Equal times keep their order.
// Text: by bytes, compared unsigned; equal texts keep their order in both
// directions.
std::vector<int> SortOrder(const std::vector<std::string>& columnTexts, ColumnKind kind,
                           bool ascending);
// The number order.
std::vector<int> SortOrder(const std::vector<std::string>& columnTexts, bool ascending);

// Sorts the whole table by one column in one step. Cell texts are not changed,
// and "序号" is not renumbered.
void SortItemTable(ItemTable& table, int column, bool ascending);

// The header click: one direction counter for the whole program, never reset;
// each click adds one, odd sorts ascending, even descending.
class ColumnSorter {
  public:
    struct LastSort {
        int column;
        bool ascending;
    };

    void OnHeaderClicked(ItemTable& table, int column);
    uint64_t Clicks() const { return m_clicks; }
    // The column and direction of the last sort, for the header to show.
    std::optional<LastSort> Last() const { return m_last; }

  private:
    uint64_t m_clicks = 0;
    std::optional<LastSort> m_last;
};

}  // namespace dp
