/*
 * Converts between collected items and the table's item rows. It decides which items count as
 * having a found delisting time and maps source and sort codes to their display names.
 * AppendCollection uses ItemRowOf to number the items after the table's existing rows and gives
 * every new row the same origin.
 */
#include "store/Collection.h"

#include "text/DateTime.h"
#include "text/Number.h"

namespace dp {

ItemRow ItemRowOf(const CollectedItem& item, int64_t number) {
    ItemRow row;
    row[kColNumber] = IntegerToText(number);
    // A page of 0 or less is written as an empty cell rather than as a number.
    row[kColPage] = item.page > 0 ? IntegerToText(item.page) : std::string();
    row[kColTitle] = item.title;
    row[kColPrice] = item.price;
    row[kColCount] = item.payments;
    row[kColSeller] = item.seller;
    row[kColDelist] = item.delistTime;
    row[kColAddress] = item.address;
    row[kColItemId] = item.itemId;
    return row;
}

CollectedItem CollectedItemOf(const ItemRow& cells, int row) {
    CollectedItem item;
    item.row = row;
    // This is the reverse of ItemRowOf except for the number cell, which is not read; the caller
    // supplies row instead.
    item.page = static_cast<int>(TextToInteger(cells[kColPage]));
    item.itemId = cells[kColItemId];
    item.title = cells[kColTitle];
    item.price = cells[kColPrice];
    item.payments = cells[kColCount];
    item.seller = cells[kColSeller];
    item.delistTime = cells[kColDelist];
    item.address = cells[kColAddress];
    return item;
}

bool IsFoundDelistTime(const std::string& text) {
    // Failure texts and "" read as the earliest date-time, which no real
    // delisting time is.
    return !(TextToDateTime(text) == EarliestDateTime());
}

int CountFound(const std::vector<CollectedItem>& items) {
    int found = 0;
    for (const CollectedItem& item : items)
        found += IsFoundDelistTime(item.delistTime) ? 1 : 0;
    return found;
}

std::string SourceName(int source) {
    static const std::string whole = "全网";
    static const std::string tmall = "天猫";
    // Only source 2 gets the second name; every other value, including unknown ones, gets the
    // first.
    return source == 2 ? tmall : whole;
}

std::string SortName(int sort) {
    static const std::string popularity = "人气";
    static const std::string sales = "销量";
    // Only sort 2 gets the sales name; every other value gets the popularity name.
    return sort == 2 ? sales : popularity;
}

int AppendCollection(ItemTable& table, const Collection& collection, uint64_t press) {
    const int64_t first = table.RowCount();
    std::vector<ItemRow> rows;
    rows.reserve(collection.items.size());
    for (const CollectedItem& item : collection.items)
        rows.push_back(ItemRowOf(item, first + static_cast<int64_t>(rows.size()) + 1));
    RowOrigin origin;
    origin.keyword = collection.info.keyword;
    origin.source = collection.info.source;
    origin.sort = collection.info.sort;
    origin.press = press;
    // Every appended row gets the same origin: the collection's keyword, source and sort together
    // with the given press.
    const std::vector<RowOrigin> origins(rows.size(), origin);
    return static_cast<int>(table.AppendRows(std::move(rows), origins).size());
}

}  // namespace dp
