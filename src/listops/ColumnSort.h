#pragma once
// Sorting the item table by one column. Every column is compared by its
// numeric value; rows move whole and keep their numbers and their identity.
#include <cstdint>
#include <string>
#include <vector>

#include "model/ItemTable.h"

namespace dp {

// The order of the rows after a sort by the given column texts: entry r is the
// row (0-based, as before the sort) that goes to position r. Keys within 1e-7
// of each other count as equal; the ties fall as the binary insertion places
// them, and descending is the exact reverse of ascending.
std::vector<int> SortOrder(const std::vector<std::string>& columnTexts, bool ascending);

// Sorts the whole table by one column in one step. Cell texts are not changed,
// and "序号" is not renumbered.
void SortItemTable(ItemTable& table, int column, bool ascending);

// The header click: one direction counter for the whole program, never reset;
// each click adds one, odd sorts ascending, even descending.
class ColumnSorter {
  public:
    void OnHeaderClicked(ItemTable& table, int column);
    uint64_t Clicks() const { return m_clicks; }

  private:
    uint64_t m_clicks = 0;
};

}  // namespace dp
