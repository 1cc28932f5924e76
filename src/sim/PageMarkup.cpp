/*
 * Generates the simulated marketplace deterministically: an item's title, price, count, seller,
 * address and weekly delisting moment all follow from a hash of its id, and a query's item ids
 * follow from a hash of the query. The render functions wrap those items in search or item page
 * markup and pad it to about a target size with filler from a seeded Random. TheWords supplies the
 * fixed Chinese texts to every generator. The same inputs always give the same page bytes, and the
 * delisting moment alone depends on the current time.
 */
#include "sim/PageMarkup.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "text/Cp936.h"
#include "text/DateTime.h"

namespace dp::sim {
namespace {

// Hashes the bytes with the FNV-1a steps (xor each byte in, then multiply); a different starting
// hash gives an independent stream from the same bytes.
uint64_t Fnv1a(std::string_view bytes, uint64_t hash = 1469598103934665603ULL) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// A small deterministic stream of numbers (splitmix64).
class Random {
  public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    // Each call advances the state by a fixed step and scrambles it, so a given seed always yields
    // the same sequence.
    uint64_t Next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Reduces Next modulo n, giving 0 to n-1; n must be positive.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

  private:
    uint64_t m_state;
};

// Converted once: the fixed Chinese texts of the pages, in GBK.
struct Words {
    std::vector<std::string> title;
    std::vector<std::string> shopPrefix;
    std::vector<std::string> shopSuffix;
    std::vector<std::string> place;
    std::vector<std::string> nav;
    std::string payments;
    std::string receipts;
    std::string yuan;  // full-width yen sign
    std::string pageTitle;
    std::string online;
    std::string similar;
    std::string delist;
    std::string description;
};

// Copies string literals into owned strings so the word tables can be indexed by Below.
std::vector<std::string> List(std::initializer_list<const char*> utf8) {
    std::vector<std::string> out;
    for (const char* word : utf8) {
        out.push_back(word);
    }
    return out;
}

// Built once on first use; the function-local static makes that first construction thread-safe in
// C++11 and later.
const Words& TheWords() {
    static const Words words = [] {
        Words w;
        w.title = List({"2026新款", "夏季",   "女装",   "连衣裙", "韩版",     "宽松", "纯棉",
                        "短袖",     "T恤",    "男士",   "休闲裤", "加厚",     "保暖", "羽绒服",
                        "正品",     "包邮",   "手机壳", "数据线", "蓝牙耳机", "无线", "运动鞋",
                        "透气",     "跑步鞋", "儿童",   "玩具",   "积木",     "益智", "家用",
                        "厨房",     "收纳盒", "不锈钢", "保温杯", "大容量",   "学生", "书包",
                        "双肩包",   "官方",   "特价",   "清仓",   "限时",     "爆款", "同款",
                        "网红",     "复古",   "简约",   "加大码", "显瘦",     "真皮", "手工"});
        w.shopPrefix = List({"优品", "天天", "小米粒", "花花", "阿里", "悦享", "森林", "晨光",
                             "鑫源", "美美", "乐购", "佳佳", "百货", "潮流", "好运来"});
        w.shopSuffix = List({"旗舰店", "专营店", "小店", "家居馆", "服饰", "数码", "精品店"});
        w.place = List({"广东 广州", "浙江 杭州", "江苏 苏州", "上海", "北京", "福建 泉州",
                        "浙江 义乌", "山东 青岛", "湖北 武汉", "四川 成都"});
        w.nav = List({"首页",   "女装", "男装", "内衣", "鞋靴",   "箱包",    "母婴", "童装", "家电",
                      "数码",   "手机", "美妆", "洗护", "保健品", "珠宝",    "眼镜", "手表", "运动",
                      "户外",   "乐器", "游戏", "动漫", "影视",   "美食",    "生鲜", "零食", "鲜花",
                      "宠物",   "农资", "房产", "装修", "建材",   "家具",    "家饰", "家纺", "汽车",
                      "二手车", "办公", "定制", "学习", "卡券",   "本地服务"});
        w.payments = "人付款";
        w.receipts = "人收货";
        w.yuan = "￥";
        w.pageTitle = "淘宝搜索";
        w.online = "旺旺在线";
        w.similar = "找相似";
        w.delist = "宝贝详情";
        w.description = "本店所有商品均为正品，支持七天无理由退换货，欢迎选购。";
        return w;
    }();
    return words;
}

// The first character is fixed and random digits follow up to length, e.g. Digits(r, 12, '5')
// gives "5" plus eleven digits; a length of 1 or less returns just the first character.
std::string Digits(Random& random, int length, char first) {
    std::string out(1, first);
    while (static_cast<int>(out.size()) < length) {
        out.push_back(static_cast<char>('0' + random.Below(10)));
    }
    return out;
}

// Neutral filler: styles, scripts and navigation text. None of it holds a
// piece of the item markup the collector looks for.
void AppendStyleLines(std::string& out, Random& random, size_t bytes) {
    // The end is measured before the opening tag, so the tag counts toward the bytes; whole lines
    // are added until the end is reached, so the block overshoots by at most one line plus the
    // closing tag.
    const size_t end = out.size() + bytes;
    out += "<style type=\"text/css\">\n";
    while (out.size() < end) {
        char line[200];
        std::snprintf(line, sizeof line,
                      ".m-%04x .c-%03x{margin:%dpx %dpx;padding:0 %dpx;color:#%06x;"
                      "line-height:%dpx;font-size:%dpx}\n",
                      random.Below(0xFFFF), random.Below(0xFFF), random.Below(20), random.Below(20),
                      random.Below(12), random.Below(0xFFFFFF), 14 + random.Below(12),
                      12 + random.Below(6));
        out += line;
    }
    out += "</style>\n";
}

void AppendScriptLines(std::string& out, Random& random, size_t bytes) {
    const size_t end = out.size() + bytes;
    out += "<script type=\"text/javascript\">\n";
    while (out.size() < end) {
        char line[240];
        switch (random.Below(3)) {
            case 0:
                std::snprintf(line, sizeof line,
                              "var g%05d=function(e,t){var n=e||{};return n.k%d=t+%d,n};\n",
                              random.Below(100000), random.Below(100), random.Below(1000));
                break;
            case 1:
                std::snprintf(line, sizeof line,
                              "window.g_srp_%d={\"pid\":\"mm_%d_0_0\",\"rn\":\"%016llx\","
                              "\"q\":\"\",\"bucket\":%d};\n",
                              random.Below(1000), random.Below(1000000),
                              static_cast<unsigned long long>(random.Next()), random.Below(30));
                break;
            default:
                std::snprintf(line, sizeof line,
                              "if(typeof KISSY!==\"undefined\"){KISSY.config({combine:true,"
                              "tag:\"%08x\"});}\n",
                              random.Below(0x7FFFFFFF));
                break;
        }
        out += line;
    }
    out += "</script>\n";
}

void AppendNavLines(std::string& out, Random& random, size_t bytes) {
    const Words& w = TheWords();
    const size_t end = out.size() + bytes;
    out += "<div class=\"site-nav\">\n<ul class=\"nav-list\">\n";
    while (out.size() < end) {
        const std::string& word = w.nav[random.Below(static_cast<int>(w.nav.size()))];
        char head[120];
        std::snprintf(head, sizeof head, "  <li class=\"nav-%d\"><a href=\"/market/%d.htm\">",
                      random.Below(50), random.Below(100000));
        out += head;
        out += word;
        out += "</a></li>\n";
    }
    out += "</ul>\n</div>\n";
}

void AppendFiller(std::string& out, Random& random, size_t bytes) {
    // Alternating blocks of styles, scripts and navigation, about 8 KB each.
    size_t left = bytes;
    int kind = 0;
    // Stops once 200 bytes or fewer are left, so the filler can fall short by that much; each
    // block's real size, overshoot included, is taken off what is left, e.g. 20000 bytes gives a
    // style block and a script block of about 8192 each, then a navigation block of about 3600.
    while (left > 200) {
        const size_t block = left < 8192 ? left : 8192;
        const size_t before = out.size();
        switch (kind++ % 3) {
            case 0:
                AppendStyleLines(out, random, block);
                break;
            case 1:
                AppendScriptLines(out, random, block);
                break;
            default:
                AppendNavLines(out, random, block);
                break;
        }
        const size_t added = out.size() - before;
        // Clamps at zero because a block's overshoot can exceed what was left.
        left = added >= left ? 0 : left - added;
    }
}

std::string ShopBase(const std::string& baseUrl) {
    // "//host:port" of the simulator for static links.
    const auto pos = baseUrl.find("//");
    return pos == std::string::npos ? "//127.0.0.1" : baseUrl.substr(pos);
}

void AppendItem(std::string& out, const SimItem& item, int index, bool receipts,
                const std::string& host, Random& random) {
    const Words& w = TheWords();
    const std::string idx = std::to_string(index);
    // Keeps the user id at nine digits, 100000000 to 999999999, and the same for every page that
    // shows this item.
    const std::string uid = std::to_string(100000000 + Fnv1a(item.id) % 900000000);
    // Hash bits above the lowest eight pick about one item in three to carry extra query
    // parameters on its links.
    const bool extraParams = (Fnv1a(item.id) >> 8) % 3 == 0;
    const std::string href = item.address + (extraParams ? "&ns=1&abbucket=" + idx : "");

    out += "<div class=\"item J_MouserOnverReq  \" data-category=\"auctions\" data-index=\"";
    out += idx + "\">\n";
    out += "  <div class=\"pic-box J_MouseEneterLeave J_PicBox\">\n";
    out += "    <div class=\"pic-box-inner\">\n      <div class=\"pic\">\n";
    out += "        <a class=\"pic-link J_ClickStat J_ItemPicA\" data-nid=\"" + item.id +
           "\" href=\"" + href + "\" target=\"_blank\" trace=\"msrp_auction\">\n";
    out += "          <img id=\"J_Itemlist_Pic_" + item.id + "\" class=\"J_ItemPic img\" src=\"" +
           host + "/img/" + item.id + ".jpg_230x230.jpg\" alt=\"\" />\n";
    out += "        </a>\n      </div>\n";
    out += "      <div class=\"similars\"><a href=\"" + host + "/similar.htm?nid=" + item.id +
           "\" target=\"_blank\">" + w.similar + "</a></div>\n";
    out += "    </div>\n  </div>\n";
    out += "  <div class=\"ctx-box J_MouseEneterLeave J_IconMoreNew\">\n";
    out += "    <div class=\"row row-1 g-clearfix\">\n";
    out += "      <div class=\"price g_price g_price-highlight\">\n";
    out += "        <span>&yen;</span><strong>" + item.price + "</strong>\n      </div>\n";
    out += "      <div class=\"col end dealing\" >" + item.count +
           (receipts ? w.receipts : w.payments) + "</div>\n";
    out += "      <div class=\"col end price-box\">\n";
    out += "        <i>" + w.yuan + "</i>" + item.price + "\n      </div>\n    </div>\n";
    out += "    <div class=\"row row-2 title\">\n";
    out += "      <a href=\"" + href + "\" class=\"J_ClickStat\" data-nid=\"" + item.id +
           "\" data-spm-anchor-id=\"a230r.1.14." + idx + "\"\n";
    out += "         target=\"_blank\" title=\"" + item.title +
           "\" trace=\"auction\" trace-index=\"" + idx + "\">\n";
    out += "        " + item.title + "\n      </a>\n    </div>\n";
    out += "    <div class=\"row row-3 g-clearfix\">\n      <div class=\"shop\">\n";
    out += "        <a class=\"shopname J_MouseEneterLeave J_ShopInfo\" data-userid=\"" + uid +
           "\" target=\"_blank\" href=\"" + host + "/shop/view_shop.htm?user_number_id=" + uid +
           "\">" + item.seller + "</a>\n";
    // The location, and the icon count and classes below, draw from the page's shared Random, so
    // they depend on the item's position on the page rather than on the item alone.
    out += "      </div>\n      <div class=\"location\">" +
           w.place[random.Below(static_cast<int>(w.place.size()))] + "</div>\n    </div>\n";
    out += "    <div class=\"row row-4 g-clearfix\">\n      <div class=\"feature-icons\">\n";
    out += "        <ul class=\"icons\">\n";
    for (int i = 0, n = 1 + random.Below(3); i < n; ++i) {
        out += "          <li class=\"icon\" data-index=\"" + std::to_string(i) +
               "\"><span class=\"icon-service-" + std::to_string(random.Below(40)) +
               "\"></span></li>\n";
    }
    out += "        </ul>\n      </div>\n";
    out += "      <div class=\"wangwang\">\n";
    out += "        <a href=\"" + host + "/ww/" + uid +
           "\" class=\"ww-inline ww-online\" data-item=\"" + item.id + "\" data-seller=\"" + uid +
           "\" data-display=\"inline\" data-icon=\"small\"><span>" + w.online + "</span></a>\n";
    out += "      </div>\n    </div>\n  </div>\n</div>\n";
}

}  // namespace

std::string MarketTimeText(int64_t unixSeconds) {
    // The calendar of std::chrono: gmtime_r is not on every platform.
    using namespace std::chrono;
    // Shifts to UTC+8 first, then splits into whole days and the time within the day; floor keeps
    // times before 1970 on the right day, e.g. 0 gives "1970-01-01 08:00:00".
    const sys_seconds shifted{seconds(unixSeconds + 8 * 3600)};
    const sys_days day = floor<days>(shifted);
    const year_month_day date(day);
    const hh_mm_ss<seconds> time(shifted - day);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

SimItem MakeItem(const std::string& id, const std::string& baseUrl, int64_t nowUnixSeconds) {
    const Words& w = TheWords();
    // Seeded from the id alone, with its own starting hash, so an id describes the same item
    // whatever query or page lists it.
    Random random(Fnv1a(id, 0x51D1CE0FULL));
    SimItem item;
    item.id = id;

    // Four to seven words. A comma or a plain space is added only between words, while a quoted
    // extra word may follow even the last one.
    const int words = 4 + random.Below(4);
    for (int i = 0; i < words; ++i) {
        item.title += w.title[random.Below(static_cast<int>(w.title.size()))];
        const int mark = random.Below(14);
        if (mark == 0 && i + 1 < words) {
            item.title += ",";  // an ASCII comma, as sellers write them
        } else if (mark == 1) {
            item.title += " \"" + w.title[random.Below(static_cast<int>(w.title.size()))] + "\" ";
        } else if (mark == 2 && i + 1 < words) {
            item.title += " ";
        }
    }

    static constexpr std::array<int, 8> kYuan{9, 19, 29, 39, 59, 88, 128, 1299};
    // Zero appears twice, so about half the prices end in ".00", e.g. "19.50" or "128.00".
    static constexpr std::array<int, 4> kFen{0, 0, 50, 90};
    char price[64];
    std::snprintf(price, sizeof price, "%d.%02d", kYuan[random.Below(kYuan.size())],
                  kFen[random.Below(kFen.size())]);
    item.price = price;

    // One of four bounds is chosen first, so counts from 0 to 9 are as likely as counts up to
    // 59999.
    const int scale = random.Below(4);
    const int bounds[] = {10, 500, 5000, 60000};
    item.count = std::to_string(random.Below(bounds[scale]));

    // About one seller in five gets a generated account name such as "tb1" plus seven digits, "_"
    // and 0 to 99; the rest get a shop prefix and suffix.
    if (random.Below(5) == 0) {
        item.seller = "tb" + Digits(random, 8, '1') + "_" + std::to_string(random.Below(100));
    } else {
        item.seller = w.shopPrefix[random.Below(static_cast<int>(w.shopPrefix.size()))] +
                      w.shopSuffix[random.Below(static_cast<int>(w.shopSuffix.size()))];
    }

    // About one address in four drops the scheme and starts with "//".
    const bool protocolRelative = random.Below(4) == 0;
    const std::string base = protocolRelative ? ShopBase(baseUrl) : baseUrl;
    item.address = base + "/item.htm?id=" + id;

    // A fixed moment of the week per item; its next occurrence after now.
    const int64_t phase = static_cast<int64_t>(random.Next() % kSecondsPerWeek);
    // The double modulo gives a non-negative remainder even for negative times, so weekStart is
    // never after now.
    int64_t weekStart =
        nowUnixSeconds - ((nowUnixSeconds % kSecondsPerWeek) + kSecondsPerWeek) % kSecondsPerWeek;
    int64_t next = weekStart + phase;
    // Pushing a past or equal moment one week ahead makes the delisting time strictly later than
    // now, e.g. phase 50 seconds with now 100 seconds into the week gives next week's moment.
    if (next <= nowUnixSeconds) {
        next += kSecondsPerWeek;
    }
    item.delistUnixSeconds = next;
    return item;
}

std::vector<SimItem> MakeItems(const std::string& keyword, int source, int sort, int offset,
                               int count, const std::string& baseUrl, int64_t nowUnixSeconds) {
    std::vector<SimItem> items;
    // A zero or negative count gives no items and touches no Random.
    if (count <= 0) {
        return items;
    }
    // Seeded by the keyword's bytes as the marketplace receives them (GBK).
    const std::string key = Utf8ToGbkText(keyword) + '\x1f' + std::to_string(source) + '\x1f' +
                            std::to_string(sort) + '\x1f' + std::to_string(offset);
    Random random(Fnv1a(key));
    items.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Ids are twelve digits starting with 5 or 6.
        const char first = static_cast<char>('5' + random.Below(2));
        items.push_back(MakeItem(Digits(random, 12, first), baseUrl, nowUnixSeconds));
    }
    return items;
}

std::string RenderSearchPage(const std::vector<SimItem>& items, bool receipts, size_t targetBytes,
                             uint32_t seed) {
    const Words& w = TheWords();
    Random random(seed * 0x9E3779B97F4A7C15ULL + 7);
    std::string host = "//127.0.0.1";
    if (!items.empty()) {
        const std::string& address = items.front().address;
        const auto end = address.find("/item.htm");
        const auto start = address.find("//");
        if (start != std::string::npos && end != std::string::npos && end > start) {
            host = address.substr(start, end - start);
        }
    }

    std::string itemsMarkup;
    itemsMarkup.reserve(items.size() * 3000);
    for (size_t i = 0; i < items.size(); ++i) {
        AppendItem(itemsMarkup, items[i], static_cast<int>(i), receipts, host, random);
    }

    // About 2048 bytes are set aside for the fixed head, list and pager markup, so only the rest
    // becomes filler; a target below that gives no filler at all.
    const size_t fixed = itemsMarkup.size() + 2048;
    const size_t filler = targetBytes > fixed ? targetBytes - fixed : 0;

    std::string page;
    page.reserve(targetBytes + 16384);
    page += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"gbk\" />\n";
    page += "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge,chrome=1\" />\n";
    page += "<title>" + w.pageTitle + "</title>\n";
    page += "<link rel=\"stylesheet\" href=\"" + host + "/static/search.css\" />\n";
    // Sixty percent of the filler goes into the head and the rest after the pager, e.g. 197952
    // filler bytes give 118771 before the items and 79181 after.
    AppendFiller(page, random, filler * 6 / 10);
    page += "</head>\n<body class=\"search\">\n<div id=\"page\">\n";
    page += "<div id=\"mainsrp-itemlist\">\n<div class=\"m-itemlist\">\n";
    page += "<div class=\"grid g-clearfix\">\n<div class=\"items\" id=\"J_itemlistCont\">\n";
    page += itemsMarkup;
    page += "</div>\n</div>\n</div>\n</div>\n";
    page += "<div id=\"mainsrp-pager\"><ul class=\"items\">\n";
    // Pager links carry offsets of 44 items per page: 0, 44, 88, 132 and 176 for pages 1 to 5.
    for (int p = 1; p <= 5; ++p) {
        page += "  <li class=\"item\"><a class=\"J_Ajax num icon-tag\" data-value=\"" +
                std::to_string((p - 1) * 44) + "\">" + std::to_string(p) + "</a></li>\n";
    }
    page += "</ul></div>\n";
    AppendFiller(page, random, filler - filler * 6 / 10);
    page += "</div>\n</body>\n</html>\n";
    return page;
}

std::string RenderItemPage(const SimItem& item, bool withStamp, size_t targetBytes, uint32_t seed) {
    const Words& w = TheWords();
    Random random(seed * 0x9E3779B97F4A7C15ULL + 11);
    std::string host = "//127.0.0.1";
    const auto end = item.address.find("/item.htm");
    const auto start = item.address.find("//");
    if (start != std::string::npos && end != std::string::npos && end > start) {
        host = item.address.substr(start, end - start);
    }

    // About 4096 bytes are set aside for the fixed markup; half the filler goes into the head and
    // half after the description.
    const size_t fixed = 4096;
    const size_t filler = targetBytes > fixed ? targetBytes - fixed : 0;

    std::string page;
    page.reserve(targetBytes + 16384);
    page += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"gbk\" />\n";
    page += "<title>" + item.title + "-" + w.delist + "</title>\n";
    AppendFiller(page, random, filler / 2);
    page += "</head>\n<body class=\"detail\">\n<div id=\"detail\">\n";
    page += "<h3 class=\"tb-main-title\" data-title=\"" + item.title + "\">\n  " + item.title +
            "\n</h3>\n";
    page += "<em class=\"tb-rmb\">&yen;</em><em class=\"tb-rmb-num\">" + item.price + "</em>\n";
    page += "<div class=\"tb-shop-name\">" + item.seller + "</div>\n";
    page += "<div class=\"tb-desc\">" + w.description + "</div>\n";
    AppendFiller(page, random, filler - filler / 2);
    // In milliseconds the stamp has 13 digits for present-day times, e.g. 1700000000 seconds gives
    // 1700000000000; starts is always seven days earlier.
    const int64_t endsMs = item.delistUnixSeconds * 1000;
    const int64_t startsMs = endsMs - 7LL * 24 * 3600 * 1000;
    page += "<script src=\"" + host + "/detailskip/1.0/?itemId=" + item.id +
            "&modules=dynStock,qrcode,viewer,price,duty,xmpPromotion,delivery,activity,"
            "soldQuantity,originalPrice&starts=" +
            std::to_string(startsMs);
    // Without the stamp the script URL still carries starts, so only the ends parameter is
    // missing.
    if (withStamp) {
        page += "&ends=" + std::to_string(endsMs);
    }
    page += "&callback=onSibRequestSuccess\"></script>\n";
    page += "</div>\n</body>\n</html>\n";
    return page;
}

}  // namespace dp::sim
