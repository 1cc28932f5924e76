/*
 * Builds synthetic search and item pages for the page-pattern tests. MakePageItems gives items
 * with fixed, distinct field values, and ItemMarkup writes one item's list markup with filler
 * between its fields. SearchPage joins such items into a whole page padded towards a target size,
 * and ItemPage pads an item page and can place a stamp near its end. All filler comes from
 * NoiseLines, which picks fixed lines with a seeded generator, so the same arguments always give
 * the same page.
 */
#pragma once
// Realistic GBK pages for the page patterns: search pages with items in the
// marketplace's list markup, and item pages with or without a time stamp,
// wrapped in styles, scripts and navigation over many lines.
#include <cstddef>
#include <string>
#include <vector>

#include "text/Cp936.h"

namespace dp::tests {

struct PageItem {  // UTF-8, exactly as the six groups capture them
    std::string count;
    std::string price;
    std::string address;
    std::string title;
    std::string seller;
    std::string id;
};

// Item i gets id 520000000000 + 7919·i, so every id differs (i=2 gives 520000015838). It also gets
// count 3 + 37·i and price 9 + i with ".90" on odd i and ".00" on even i, so i=2 gives "75" and
// "11.00".
inline std::vector<PageItem> MakePageItems(int n) {
    static const char* const kWords[] = {"2026新款", "夏季", "连衣裙",   "韩版",
                                         "纯棉",     "T恤",  "男士",     "休闲裤",
                                         "包邮",     "正品", "蓝牙耳机", "保温杯"};
    static const char* const kShops[] = {"优品旗舰店", "天天小店", "花花服饰", "乐购数码"};
    std::vector<PageItem> items;
    for (int i = 0; i < n; ++i) {
        PageItem item;
        item.id = std::to_string(520000000000LL + 7919LL * i);
        item.count = std::to_string(3 + 37 * i);
        item.price = std::to_string(9 + i) + "." + (i % 2 ? "90" : "00");
        item.address = "//item.taobao.com/item.htm?id=" + item.id;
        // Three words are taken at different strides (for i=0, words 0, 3 and 1) and i is
        // appended, so titles differ; the "&amp;" stays raw because the groups capture it that
        // way.
        item.title = std::string(kWords[i % 12]) + " " + kWords[(i * 5 + 3) % 12] + " &amp; " +
                     kWords[(i * 7 + 1) % 12] + " " + std::to_string(i);
        item.seller = std::string(kShops[i % 4]) + std::to_string(i);
        items.push_back(item);
    }
    return items;
}

// About `bytes` of markup that holds none of the patterns' anchors.
inline std::string NoiseLines(size_t bytes, unsigned seed) {
    // Some lines hold fragments that also appear in item markup, such as title attributes,
    // "ends=", "&amp;" and item-like links, and line ends mix LF and CR LF.
    static const char* const kLines[] = {
        "<script type=\"text/javascript\">g_page_config = {\"pageName\":\"mainsrp\",\"q\":\"abc\","
        "\"url\":\"//s.taobao.com/search?q=abc&s=44&ends=soon\"};</script>\n",
        ".m-itemlist .items .item { float: left; width: 220px; padding: 10px 9px 0; }\n",
        "<li class=\"nav-item\"><a href=\"//www.taobao.com/markets/nanzhuang?spm=a21bo&id=5\" "
        "data-spm=\"d4\">男装</a></li>\r\n",
        "  <div class=\"icon-service\"><span class=\"icon-tmall\"></span><a href=\"#\" "
        "title=\"尚天猫，就购了\">天猫</a></div>\n",
        "if (window.srp && srp.load) { srp.load(); } function f(a, b) { return a && b || a == b; "
        "}\n",
        "\t\t<p class=\"tip\">温馨提示：价格 &amp; 库存以实际为准，ends=1234 &nbsp;</p>\r\n",
        "<img class=\"J_ItemPic img\" src=\"//g.alicdn.com/s.gif\" data-src=\"//img.alicdn.com/"
        "bao/uploaded/i4/TB1.jpg\" alt=\"连衣裙\" />\n",
    };
    std::string out;
    // The seed is multiplied first so that neighbouring seeds start far apart; each step is a
    // linear congruential update whose bits from 16 up choose the line.
    unsigned state = seed * 2654435761u + 1;
    // Whole lines are added, so the result can overshoot bytes by up to one line; a bytes value of
    // 0 gives an empty string.
    while (out.size() < bytes) {
        state = state * 1103515245u + 12345u;
        out += kLines[(state >> 16) % 7];
    }
    return out;
}

// The filler is split so that three quarters and two eighths add up to noise, and each gap uses
// its own seed, seed to seed+4, so the gaps differ.
inline std::string ItemMarkup(const PageItem& item, bool receipts, size_t noise, unsigned seed) {
    std::string s =
        "<div class=\"item J_MouserOnverReq\" data-category=\"auctions\">\n"
        "<div class=\"pic\"><a class=\"pic-link J_ClickStat\" data-nid=\"" +
        item.id + "\" href=\"" + item.address + "\" target=\"_blank\">\n";
    s += NoiseLines(noise / 4, seed);
    // The receipts flag picks which of the two count wordings follows the count; each pattern
    // matches only one of them.
    s += "<div class=\"col end dealing\" >" + item.count + (receipts ? "人收货" : "人付款") +
         "</div>\n";
    s += NoiseLines(noise / 4, seed + 1);
    s += "<div class=\"col price g_price\"><span>价格</span><i>￥</i>" + item.price + " </div>\n";
    s += NoiseLines(noise / 4, seed + 2);
    s += "<h3 class=\"summary\"><a href=\"" + item.address +
         "\" class=\"J_ClickStat\" target=\"_blank\" title=\"" + item.title +
         "\" trace=\"auction\" data-nid=\"" + item.id + "\">" + item.title + "</a></h3>\n";
    s += NoiseLines(noise / 8, seed + 3);
    s += "<div class=\"seller\"><a class=\"shopname\" href=\"//store.taobao.com/shop/"
         "view_shop.htm?user_number_id=" +
         std::to_string(100000 + std::stoll(item.count)) + "\">" + item.seller + "</a></div>\n";
    s += NoiseLines(noise / 8, seed + 4);
    // The data-item div with the id closes each item; the runaway tests rename its attribute so
    // this closing part is never found.
    s += "<div class=\"row row-4\" data-item=\"" + item.id + "\"></div>\n</div>\n";
    return s;
}

// A GBK search page of about targetBytes holding the items.
inline std::string SearchPage(const std::vector<PageItem>& items, bool receipts,
                              size_t targetBytes) {
    // Half the target goes to filler inside items, shared equally: 400000 bytes over 48 items
    // gives 4166 each; an empty list divides by 1.
    const size_t itemNoise = targetBytes / 2 / (items.empty() ? 1 : items.size());
    std::string body;
    for (size_t i = 0; i < items.size(); ++i) {
        body += ItemMarkup(items[i], receipts, itemNoise, static_cast<unsigned>(i));
    }
    // What is left is split in thirds, into the style block, before the list and after it; a body
    // already over the target gets no outer filler.
    const size_t rest = targetBytes > body.size() ? targetBytes - body.size() : 0;
    std::string page =
        "<!DOCTYPE html>\n<html><head><meta charset=\"gbk\"><title>搜索</title>"
        "<style>\n" +
        NoiseLines(rest / 3, 101) + "</style></head><body>\n" + NoiseLines(rest / 3, 102) +
        "<div class=\"m-itemlist\">\n" + body + "</div>\n" + NoiseLines(rest / 3, 103) +
        "</body></html>\n";
    return page;
}

// A GBK item page of about targetBytes; a non-empty stamp stands after
// "&ends=" in a script address near the end.
inline std::string ItemPage(size_t targetBytes, const std::string& stamp) {
    // About targetBytes − 2000 of filler comes first, then the stamp, then 1000 more, so the stamp
    // lies near the end: 150000 gives 148000 before it. Targets of 2000 or less get no filler
    // before it.
    std::string page = "<!DOCTYPE html>\n<html><head><title>宝贝详情</title>\n" +
                       NoiseLines(targetBytes > 2000 ? targetBytes - 2000 : 0, 7);
    if (!stamp.empty()) {
        page +=
            "<script src=\"//tbskip.taobao.com/json/show_buyer_list.htm?item_id=1&ends=" + stamp +
            "&starts=1764936000000\"></script>\n";
    }
    page += NoiseLines(1000, 8) + "</html>\n";
    return page;
}

}  // namespace dp::tests
