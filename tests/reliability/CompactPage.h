#pragma once
// Search pages in the smallest markup the item patterns accept, one item on
// four lines, so that a page can hold a hundred thousand items under the
// body cap of the HTTP client.
#include <string>
#include <vector>

#include "sim/SimItem.h"
#include "text/Cp936.h"

namespace dp::tests {

// The item's texts in GBK, as the marketplace writes them.
inline sim::SimItem InGbk(sim::SimItem item) {
    item.title = Utf8ToGbkText(item.title);
    item.seller = Utf8ToGbkText(item.seller);
    return item;
}

// The markup of an item whose texts are GBK already, in GBK.
inline std::string CompactItem(const sim::SimItem& item, bool receipts = false) {
    static const std::string payments = Utf8ToGbkText("人付款");
    static const std::string received = Utf8ToGbkText("人收货");
    static const std::string yuan = Utf8ToGbkText("<i>￥</i>");
    std::string markup;
    markup.reserve(256 + item.title.size() + item.seller.size() + item.address.size());
    markup += "<div class=\"col end dealing\" >" + item.count + (receipts ? received : payments) +
              "</div>\n";
    markup += yuan + item.price + " </div>\n";
    markup += "<a href=\"" + item.address + "\" target=\"_blank\" title=\"" + item.title +
              "\" trace=\"auction\" data-nid=\"" + item.id +
              "\">x</a> <a class=\"shop\" user_id=" + item.id + "\">" + item.seller + "</a>\n";
    markup += "<span data-item=\"" + item.id + "\"></span>\n";
    return markup;
}

// The page of items whose texts are GBK already: the bytes as they come over the wire.
inline std::string CompactGbkPage(const std::vector<sim::SimItem>& items, bool receipts = false) {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"gbk\" /></head><body>\n";
    page.reserve(page.size() + items.size() * 300);
    for (const sim::SimItem& item : items)
        page += CompactItem(item, receipts);
    page += "</body></html>\n";
    return page;
}

// The GBK page of items whose texts are UTF-8 (the sim's).
inline std::string CompactPage(const std::vector<sim::SimItem>& items, bool receipts = false) {
    std::vector<sim::SimItem> gbk;
    gbk.reserve(items.size());
    for (const sim::SimItem& item : items)
        gbk.push_back(InGbk(item));
    return CompactGbkPage(gbk, receipts);
}

}  // namespace dp::tests
