#pragma once
// Search pages in the smallest markup the item patterns accept, one item on
// four lines, so that a page can hold a hundred thousand items under the
// body cap of the HTTP client.
#include <string>
#include <vector>

#include "sim/SimItem.h"
#include "text/Cp936.h"

namespace dp::tests {

inline std::string CompactItem(const sim::SimItem& item, bool receipts = false) {
    static const std::string payments = Gbk("人付款");
    static const std::string received = Gbk("人收货");
    static const std::string yuan = Gbk("<i>￥</i>");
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

inline std::string CompactPage(const std::vector<sim::SimItem>& items, bool receipts = false) {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"gbk\" /></head><body>\n";
    page.reserve(page.size() + items.size() * 300);
    for (const sim::SimItem& item : items)
        page += CompactItem(item, receipts);
    page += "</body></html>\n";
    return page;
}

}  // namespace dp::tests
