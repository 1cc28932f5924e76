#pragma once
// One collection: what a single press of the collect button found, with the
// choices it was made with. Texts are UTF-8, like every core text.
#include <cstdint>
#include <string>
#include <vector>

#include "table/ItemTable.h"

namespace dp {

struct CollectionInfo {
    int64_t id = 0;  // the store's number; 0 before the collection is saved
    std::string keyword;
    int source = 1;           // 1 全网, 2 天猫
    int sort = 1;             // 1 人气, 2 销量
    int pages = 1;            // pages asked for
    int64_t startedUnix = 0;  // Unix seconds
    int64_t endedUnix = 0;
    int itemCount = 0;   // filled in by the store
    int foundCount = 0;  // items with a real delisting time; filled in by the store
    // The name of the file an imported collection was read from; "" for one
    // collected here.
    std::string importedFrom;
};

struct CollectedItem {
    int row = 0;   // 1-based position among the press's rows
    int page = 0;  // search page the item came from
    std::string itemId;
    std::string title;
    std::string price;
    std::string payments;
    std::string seller;
    std::string delistTime;  // a time, a failure text or ""
    std::string address;

    friend bool operator==(const CollectedItem&, const CollectedItem&) = default;
};

struct Collection {
    CollectionInfo info;
    std::vector<CollectedItem> items;
};

// The table row of an item, numbered `number` in column 0.
ItemRow ItemRowOf(const CollectedItem& item, int64_t number);
// The item of a table row; `row` is its position among the press's rows.
CollectedItem CollectedItemOf(const ItemRow& cells, int row);
// True when the text is a real delisting time (not empty, not a failure text).
bool IsFoundDelistTime(const std::string& text);
int CountFound(const std::vector<CollectedItem>& items);

// "全网" / "天猫", "人气" / "销量".
std::string SourceName(int source);
std::string SortName(int sort);

// Appends the collection's items to the table as an accumulation appends a
// press: after every existing row, numbered on from the row count, with the
// collection's keyword, source and order and the serial `press`. Returns the
// number of rows appended.
int AppendCollection(ItemTable& table, const Collection& collection, uint64_t press);

}  // namespace dp
