#pragma once
// The collections an imported export of the window holds: its rows that name
// a keyword and the moment their collection began, grouped by the two, so
// each becomes a history entry as it was when exported.
#include <string>
#include <vector>

#include "listops/CsvImport.h"
#include "store/Collection.h"

namespace dp {

// In the order the file first names them. The file does not say the source
// and order chosen: the entries show the defaults (全网, 人气), and as many
// pages as the rows' highest page. Rows without a keyword or a readable time
// make no entry. Each entry is marked as imported from `fileName`, so
// the history tells it from the collection it was exported from.
std::vector<Collection> ImportedCollections(const std::vector<ImportedRow>& rows,
                                            const std::string& fileName);

}  // namespace dp
