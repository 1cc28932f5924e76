#pragma once
// The own items as rows of an item table of their own, which a lookup-only
// press fills with their delisting times, and the times read back from it.
#include <string>
#include <utility>
#include <vector>

#include "plan/DelistPlan.h"
#include "table/ItemTable.h"

namespace dp {

// Empties `table` and gives each item a row: its number, title, id and the
// item page address the lookups read (OwnItemAddress). The rows, in order.
std::vector<RowId> PutOwnItemRows(ItemTable& table, const std::vector<OwnItem>& items,
                                  const std::string& searchHost);

// (item id, 下架时间 or failure text) of every row the lookups wrote; a row
// they never reached (a stop) is left out, so it keeps what it had before.
std::vector<std::pair<std::string, std::string>> LookedUpTimes(const ItemTable& table);

// The items with what the lookups found put in by id, at `foundAt`: a time
// replaces the item's text and is dated; a failure never replaces a known
// time, it is kept beside it (OwnItem::failure); without a time the failure
// text stands. The items not named keep theirs.
std::vector<OwnItem> WithTimes(std::vector<OwnItem> items,
                               const std::vector<std::pair<std::string, std::string>>& times,
                               const DateTime& foundAt);

}  // namespace dp
