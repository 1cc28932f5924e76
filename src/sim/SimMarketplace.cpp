/*
 * Runs a simulated marketplace on the small server of SimServer: Serve maps each request path to
 * an endpoint (search page, JSON search API, two delist-time services, item page, version page),
 * to a route a test registered, or to a 404. For an endpoint it then applies, in order, latency, a
 * connection-level fault, a scripted answer and the markup mode before rendering. Items are built
 * from ids by MakeItems/MakeItem and then changed by listing week, searched keyword and leading
 * texts. keywordOfItem and leadOfItem record those changes, so item pages and both services
 * describe an item as the search page that listed it did. All knobs and caches live in Impl under
 * one mutex, and the public setters only lock and store; API requests must first get a token from
 * a refusal answer and then sign their data with it.
 */
#include "sim/SimMarketplace.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "sim/PageMarkup.h"
#include "sim/SimApi.h"
#include "sim/SimRulesIndex.h"
#include "text/Clock.h"
#include "text/Cp936.h"
#include "text/DateTime.h"
#include "text/Md5.h"
#include "text/Version.h"

// The marketplace's routes and pages on the small server of SimServer.h; the
// fault knobs act on the connection through it.

namespace dp::sim {
namespace {

// When the cache reaches this size it is emptied as a whole; no single entry is evicted.
constexpr size_t kMaxCachedPages = 64;
constexpr size_t kSearchPageBytes = 360 * 1024;
constexpr size_t kItemPageBytes = 150 * 1024;
// ServiceB answers at this path and reads the item id from the item_id form field.
constexpr const char* kServiceBPath = "/stock_oper/4c2f8e1a6b0d93f5e7a1c4b8d2f06e39";

// The marketplace's weeks (SetListingWeek): from week 1 on, every fifth item
// of a search page, from the third on, is a newcomer in the place of the one
// listed in week 0, and every item whose id ends in 3 or 7 delists five hours
// later for each week passed.
bool ReplacedInLaterWeeks(size_t position) {
    // Zero-based positions 2, 7, 12, 17, … are replaced, which is the third item and every fifth
    // after it.
    return position % 5 == 2;
}

// Example: id "5123456" in week 3 gives "7" + "3" + "23456" = "7323456", which has the same
// length; week % 10 keeps one digit, so weeks 3 and 13 give the same newcomer id.
std::string NewcomerId(const std::string& id, int week) {
    // Week 0's ids begin with 5 or 6; a newcomer's with 7 and the week.
    return "7" + std::to_string(week % 10) + id.substr(std::min<size_t>(2, id.size()));
}

// Week 0, an empty id, or an id not ending in 3 or 7 leaves the item unchanged.
void ShiftForWeek(SimItem& item, int week, int64_t nowUnixSeconds) {
    if (week <= 0 || item.id.empty() || (item.id.back() != '3' && item.id.back() != '7'))
        return;
    // Week 2 adds 36000 s; the modulo keeps the shift below one week however many weeks have
    // passed.
    item.delistUnixSeconds += (int64_t{5} * 3600 * week) % kSecondsPerWeek;
    // Pulls a time that the shift pushed more than a week past now back by one week.
    if (item.delistUnixSeconds > nowUnixSeconds + kSecondsPerWeek)
        item.delistUnixSeconds -= kSecondsPerWeek;
}

// Turns %XX with two hex digits (either case) into that byte and copies a '%' without two hex
// digits literally; with plusIsSpace, '+' becomes a space as in form data. Example: "a%2Bb+c"
// gives "a+b c".
std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            // Skips the two hex digits just consumed.
            i += 2;
        } else if (text[i] == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The raw value of name in "a=1&b=2" (the first one), or nullopt.
std::optional<std::string> FormValue(std::string_view form, std::string_view name,
                                     bool toEnd = false) {
    // With toEnd the value runs to the end of the form, '&'s included, so an unencoded address in
    // the url field arrives whole: "url=x.htm?a=1&id=5" gives "x.htm?a=1&id=5".
    size_t start = 0;
    // The <= lets an empty last pair (after a trailing '&') be examined; the break below ends the
    // loop.
    while (start <= form.size()) {
        size_t end = form.find('&', start);
        if (end == std::string_view::npos) {
            end = form.size();
        }
        const std::string_view pair = form.substr(start, end - start);
        // The pair must start with the exact name followed by '=', so "item_id=5" does not match
        // the name "id", and "id" with no '=' is passed over.
        if (pair.size() > name.size() && pair.substr(0, name.size()) == name &&
            pair[name.size()] == '=') {
            const size_t valueStart = start + name.size() + 1;
            return std::string(toEnd ? form.substr(valueStart)
                                     : form.substr(valueStart, end - valueStart));
        }
        if (end == form.size()) {
            break;
        }
        start = end + 1;
    }
    return std::nullopt;
}

bool AllDigits(std::string_view text) {
    // Non-empty and at most 19 ASCII digits; ItemFor turns away anything else.
    return !text.empty() && text.size() <= 19 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The item id of an item address: the digits after "id=", else the longest
// run of at least five digits.
std::string IdInAddress(std::string_view address) {
    // An "id=" counts only at the start or after '?' or '&', so "xid=9" and "item_id=9" are
    // skipped.
    for (size_t pos = address.find("id="); pos != std::string_view::npos;
         pos = address.find("id=", pos + 1)) {
        if (pos > 0 && address[pos - 1] != '?' && address[pos - 1] != '&') {
            continue;
        }
        size_t end = pos + 3;
        while (end < address.size() && address[end] >= '0' && address[end] <= '9') {
            ++end;
        }
        // An "id=" with no digits after it is passed over and the search goes on.
        if (end > pos + 3) {
            return std::string(address.substr(pos + 3, end - pos - 3));
        }
    }
    // Fallback: the longest run of digits, the first one on ties. "/i12345678.htm" gives
    // "12345678"; "abc1234" gives "" because the run has fewer than five digits.
    std::string best;
    for (size_t i = 0; i < address.size();) {
        size_t end = i;
        while (end < address.size() && address[end] >= '0' && address[end] <= '9') {
            ++end;
        }
        if (end - i > best.size()) {
            best = std::string(address.substr(i, end - i));
        }
        // Steps one byte past a non-digit, or jumps to the end of a digit run.
        i = end == i ? i + 1 : end;
    }
    return best.size() >= 5 ? best : std::string();
}

// The pages are written in UTF-8 and go out in the charset they name, as the
// marketplace's own search and item pages go out in GBK.
SimResponse Html(int status, std::string body, const char* charset) {
    SimResponse response;
    response.status = status;
    response.headers.emplace_back("Server", "Tengine");
    response.headers.emplace_back("Content-Type", std::string("text/html; charset=") + charset);
    // Only the exact charset "GBK" converts the body; any other name sends the UTF-8 text
    // unchanged.
    response.body = std::string_view(charset) == "GBK" ? Utf8ToGbkText(body) : std::move(body);
    return response;
}

SimResponse NotFoundPage() {
    return Html(404,
                "<html><head><title>404 Not Found</title></head><body><h1>404 Not Found</h1>"
                "<p>The requested URL was not found on this server.</p></body></html>\n",
                "utf-8");
}

std::string ServicePageFrame(const std::string& title, const std::string& content) {
    std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       title + "</title>\n<style>\n";
    // Forty filler style rules .r0 to .r39, with padding cycling through 0 to 6 px, give the
    // service pages some bulk.
    for (int i = 0; i < 40; ++i) {
        page += ".r" + std::to_string(i) + "{padding:" + std::to_string(i % 7) +
                "px;border:1px solid #ddd}\n";
    }
    page += "</style>\n</head>\n<body>\n<div class=\"main\">\n" + content +
            "</div>\n<div class=\"footer\">Copyright 2026</div>\n</body>\n</html>\n";
    return page;
}

constexpr const char* kLoginPath = "/member/login.jhtml";

std::string EncodeAll(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '.' || byte == '-' ||
                           byte == '_';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// True when the request's Cookie header holds the name=value pair.
bool CarriesCookie(const RequestRecord& r, const std::string& pair) {
    // With no accepted cookie set, no request can carry it, so login and verification answers are
    // never bypassed.
    if (pair.empty()) {
        return false;
    }
    for (const auto& [name, value] : r.headers) {
        // Only the header names "Cookie" and "cookie" are read, since only the first letter may
        // vary in case.
        if (name.size() != 6 || (name[0] != 'C' && name[0] != 'c') || name.substr(1) != "ookie") {
            continue;
        }
        size_t start = 0;
        // Splits on ';', trims spaces and compares whole pieces, so "a=1" does not match a cookie
        // "a=12".
        while (start <= value.size()) {
            size_t end = value.find(';', start);
            if (end == std::string::npos) {
                end = value.size();
            }
            std::string_view piece(value.data() + start, end - start);
            while (!piece.empty() && piece.front() == ' ') {
                piece.remove_prefix(1);
            }
            while (!piece.empty() && piece.back() == ' ') {
                piece.remove_suffix(1);
            }
            if (piece == pair) {
                return true;
            }
            start = end + 1;
        }
    }
    return false;
}

// The demo's titles name what was searched for, as a marketplace's do: the
// keyword without control bytes, before the item's own words.
std::string TitleWithKeyword(const std::string& keyword, const std::string& title) {
    std::string clean;
    for (const char c : keyword) {
        // Drops control bytes and DEL; UTF-8 bytes of 0x80 and above are kept.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            clean += c;
        }
    }
    const size_t first = clean.find_first_not_of(' ');
    // An empty or all-blank keyword leaves the title unchanged.
    if (first == std::string::npos) {
        return title;
    }
    clean = clean.substr(first, clean.find_last_not_of(' ') - first + 1);
    // The keyword is prepended with no separator, and only when the title lacks it: "lamp" with
    // "Red shade" gives "lampRed shade", but "Red lamp" stays as it is.
    return title.find(clean) != std::string::npos ? title : clean + title;
}

SimResponse LoginPage() {
    return Html(
        200,
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>淘宝网 - 淘！我喜欢</title>\n</head>\n<body class=\"login\">\n"
        "<div id=\"login\">\n<div class=\"login-title\">密码登录</div>\n"
        "<form id=\"login-form\" action=\"/newlogin/login.do\" method=\"post\">\n"
        "<input name=\"fm-login-id\" type=\"text\" placeholder=\"会员名/邮箱/手机号\" />\n"
        "<input name=\"fm-login-password\" type=\"password\" placeholder=\"请输入登录密码\" />\n"
        "<button type=\"submit\" class=\"fm-submit\">登录</button>\n</form>\n"
        "<a href=\"/member/reg/fast/union_reg.htm\">免费注册</a>\n</div>\n</body>\n</html>\n",
        "utf-8");
}

SimResponse VerificationPage() {
    return Html(200,
                "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                "<title>验证码拦截</title>\n</head>\n<body>\n<div class=\"warnning-text\">"
                "亲，访问受限了</div>\n<div id=\"nocaptcha\" class=\"nc-container\">\n"
                "<div id=\"nc_1_wrapper\" class=\"nc_wrapper\">\n<div id=\"nc_1__scale_text\" "
                "class=\"scale_text\"><span class=\"nc-lang-cnt\">请按住滑块，拖动到最右边</span>"
                "</div>\n<span id=\"nc_1_n1z\" class=\"nc_iconfont btn_slide\">&#xe620;</span>\n"
                "</div>\n</div>\n</body>\n</html>\n",
                "utf-8");
}

SimResponse StatusPage(int status) {
    const std::string line = std::to_string(status) + " " + ReasonPhrase(status);
    SimResponse response =
        Html(status,
             "<html>\n<head><title>" + line + "</title></head>\n<body>\n<center><h1>" + line +
                 "</h1></center>\n<hr><center>Tengine</center>\n</body>\n</html>\n",
             "utf-8");
    // Rate-limit and unavailable pages tell the client to wait 600 seconds.
    if (status == 429 || status == 503) {
        response.headers.emplace_back("Retry-After", "600");
    }
    return response;
}

// A search page as a redesigned marketplace might write it: the same items,
// none of the markup the item patterns know.
std::string ChangedSearchPage(const std::string& keyword, const std::vector<SimItem>& items,
                              bool receipts) {
    // The page declares gbk, and SearchAnswer sends it through Html with "GBK", which converts it.
    std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"gbk\" />\n<title>" +
                       keyword + "_淘宝搜索" + "</title>\n</head>\n<body>\n" +
                       "<div id=\"root\"><div class=\"Content--contentInner--QVTcU0M\">\n";
    for (const SimItem& item : items) {
        page += "<a class=\"Card--doubleCardWrapper--L2XFE73\" href=\"" + item.address +
                "\" target=\"_blank\">\n<div class=\"Title--title--jCOPvpf\"><span>" + item.title +
                "</span></div>\n<div class=\"Price--priceInt--ZlsSi_M\">" + item.price +
                "</div>\n<span class=\"Price--realSales--FhTZc7U\">" + item.count +
                std::string(receipts ? "人收货" : "人付款") +
                "</span>\n<a class=\"ShopInfo--shopName--rg6mGmy\">" + item.seller + "</a>\n</a>\n";
    }
    page += "</div></div>\n</body>\n</html>\n";
    return page;
}

std::string NoResultsPage(const std::string& keyword) {
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"gbk\" />\n<title>" + keyword +
           "_淘宝搜索" + "</title>\n</head>\n<body class=\"search\">\n<div id=\"mainsrp-tips\">" +
           "没有找到与“" + keyword + "”相关的宝贝" + "</div>\n</body>\n</html>\n";
}

// source is 2 for the mall tab and 1 otherwise, sort is 2 for sales order and 1 otherwise, and
// offset is the item offset from the "s" parameter.
struct SearchQuery {
    std::string keyword;
    int source = 1;
    int sort = 1;
    int offset = 0;
};

SearchQuery ParseSearch(const RequestRecord& r) {
    std::string tab, sortText, offsetText;
    SearchQuery q;
    size_t start = 0;
    while (start <= r.query.size()) {
        size_t end = r.query.find('&', start);
        if (end == std::string::npos) {
            end = r.query.size();
        }
        const std::string pair = r.query.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            const std::string name = pair.substr(0, eq);
            const std::string value = pair.substr(eq + 1);
            if (name == "q") {
                // Decoded with '+' as a space, then read as GBK into the UTF-8 keyword the rest of
                // the code uses.
                q.keyword = GbkToUtf8(PercentDecode(value, true));  // the classic rule's charset
            } else if (name == "tab") {
                tab = value;
            } else if (name == "sort") {
                sortText = value;
            } else if (name == "s") {
                offsetText = value;
            }
        }
        // A parameter that repeats overwrites its earlier value, so the last one wins, unlike
        // FormValue, where the first one wins.
        start = end + 1;
    }
    q.source = tab == "mall" ? 2 : 1;
    // Any sort value starting with "sale", such as "sale-desc", selects sales order.
    q.sort = sortText.rfind("sale", 0) == 0 ? 2 : 1;
    // A missing or non-numeric offset gives 0, and negative offsets are clamped to 0.
    q.offset = std::max(0, std::atoi(offsetText.c_str()));
    return q;
}

}  // namespace

// Every field except the server is read and written only under mutex. The item memo maps are
// mutable because the const SearchItemsFor and ItemFor must still record and read them.
struct SimMarketplace::Impl {
    // Knobs and caches.
    mutable std::mutex mutex;
    std::map<Endpoint, Fault> faults;
    // A fault set for an item id takes precedence over the fault set for its whole endpoint.
    std::map<std::pair<std::string, Endpoint>, Fault> itemFaults;
    std::map<Endpoint, int> latencyMs;
    // Acts only on the Search endpoint, page and API alike, which then gets an empty 200 page.
    bool blocked = false;
    std::string versionPage;
    std::map<std::string, SimHandler> routes;
    // Held through shared_ptr, so a page already handed out stays valid after the cache is
    // cleared.
    std::map<std::string, std::shared_ptr<const std::string>> pageCache;
    struct Scripted {
        Answer answer = Answer::Normal;
        // left is how many more requests get this answer: each use lowers a positive count, 0
        // means used up and is skipped, and a negative count never runs out.
        int left = -1;  // < 0: no end
    };
    std::map<Endpoint, Scripted> answers;
    // Applies only to Search, takes precedence over the endpoint's scripted answer and never
    // counts down.
    std::map<std::string, Answer> keywordAnswers;
    std::string acceptedCookie;
    // The keyword each listed item was found for, so its item page and the
    // ground truth carry the same title as the search page.
    mutable std::map<std::string, std::string> keywordOfItem;
    // Texts the first titles and sellers of every search page begin with,
    // and the one each such item was listed with.
    std::vector<std::string> leadingTexts;
    int listingWeek = 0;
    mutable std::map<std::string, std::string> leadOfItem;
    Markup markup = Markup::Both;
    // The API's tokens: token -> its expiry (ms); expired ones stay known.
    std::map<std::string, int64_t> tokens;
    uint64_t tokenSerial = 0;
    std::string apiRet;
    // While apiRet is non-empty and apiRetLeft is not 0, signed API requests get apiRet with no
    // items; a negative count never runs out.
    int apiRetLeft = 0;

    // Declared last, so the fields Serve reads are constructed before the server and destroyed
    // after it.
    SimServer server{[this](SimConnection& c) { Serve(c); }};

    Impl() {
        versionPage = std::string("<html><body><p>版本：") + kVersion + "</p></body></html>\n";
    }

    std::string BaseUrl() const { return server.BaseUrl(); }

    // ---- the pages ------------------------------------------------------------

    std::shared_ptr<const std::string> SearchPage(const std::string& keyword, int source, int sort,
                                                  int offset) {
        // Example: keyword "lamp", source 1, sort 2, offset 44 gives "lamp\x1f12\x1f44". The hash
        // of the key seeds the renderer, so the same query renders the same filler.
        const std::string key = Utf8ToGbkText(keyword) + '\x1f' + std::to_string(source) +
                                std::to_string(sort) + '\x1f' + std::to_string(offset);
        {
            // The lookup and the store lock separately and rendering runs unlocked; two threads
            // may render the same page, and emplace then keeps the first stored copy.
            std::lock_guard lock(mutex);
            const auto it = pageCache.find(key);
            if (it != pageCache.end()) {
                return it->second;
            }
        }
        const auto items = SearchItemsFor(keyword, source, sort, offset);
        auto page = std::make_shared<const std::string>(
            RenderSearchPage(items, sort == 2, kSearchPageBytes,
                             static_cast<uint32_t>(std::hash<std::string>{}(key))));
        std::lock_guard lock(mutex);
        if (pageCache.size() >= kMaxCachedPages) {
            pageCache.clear();
        }
        pageCache.emplace(key, page);
        return page;
    }

    std::vector<SimItem> SearchItemsFor(const std::string& keyword, int source, int sort,
                                        int offset) const {
        // Only the first page of the default search (all tab, default order, offset 0) has 48
        // items; every other page has 44.
        const int count = source == 1 && sort == 1 && offset == 0 ? 48 : 44;
        const int64_t now = UnixNow();
        std::vector<SimItem> items =
            MakeItems(keyword, source, sort, offset, count, BaseUrl(), now);
        std::lock_guard lock(mutex);
        // With week 0 the loop does not run, and listingWeek is read under the lock taken just
        // above.
        for (size_t i = 0; i < items.size() && listingWeek > 0; ++i) {
            if (ReplacedInLaterWeeks(i))
                items[i] = MakeItem(NewcomerId(items[i].id, listingWeek), BaseUrl(), now);
            ShiftForWeek(items[i], listingWeek, now);
        }
        // Bounds memory by dropping both memo maps together; items listed before the drop lose
        // their keyword and leading text on item pages until they are listed again.
        if (keywordOfItem.size() > 200000) {
            keywordOfItem.clear();
            leadOfItem.clear();
        }
        for (size_t i = 0; i < items.size(); ++i) {
            SimItem& item = items[i];
            item.title = TitleWithKeyword(keyword, item.title);
            keywordOfItem[item.id] = keyword;
            // The leading text at position i goes to the item at position i of every page, on both
            // title and seller, and is recorded for ItemFor.
            if (i < leadingTexts.size()) {
                leadOfItem[item.id] = leadingTexts[i];
                // The lead goes before the keyword-prefixed title: lead "X", keyword "lamp" and
                // title "Red shade" give "XlampRed shade".
                item.title = leadingTexts[i] + item.title;
                item.seller = leadingTexts[i] + item.seller;
            }
        }
        return items;
    }

    SimResponse SearchAnswer(const SearchQuery& q, Fault fault, Answer answer) {
        Markup served = Markup::Both;
        {
            std::lock_guard lock(mutex);
            served = markup;
        }
        // API markup hides items from a plain page request; a fault or a scripted answer falls
        // through to the forms below.
        if (served == Markup::Api && answer == Answer::Normal && fault == Fault::None)
            return Html(200, ScriptOnlyPage(q.keyword), "GBK");
        // Changed markup, from a scripted answer or from V2 mode, takes precedence over no-results
        // and the marker faults.
        if (answer == Answer::ChangedMarkup || served == Markup::V2) {
            return Html(
                200,
                ChangedSearchPage(q.keyword, SearchItemsFor(q.keyword, q.source, q.sort, q.offset),
                                  q.sort == 2),
                "GBK");
        }
        if (answer == Answer::NoResults) {
            return Html(200, NoResultsPage(q.keyword), "GBK");
        }
        if (fault == Fault::NoMarkers || fault == Fault::NoStamp) {
            // Renders the usual page around an empty item list, with a fixed seed.
            return Html(200, RenderSearchPage({}, q.sort == 2, kSearchPageBytes, 1), "GBK");
        }
        return Html(200, *SearchPage(q.keyword, q.source, q.sort, q.offset), "GBK");
    }

    // A search page without items, whose script would load them from the API.
    static std::string ScriptOnlyPage(const std::string& keyword) {
        return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"gbk\" />\n<title>" + keyword +
               "_淘宝搜索" +
               "</title>\n</head>\n<body class=\"search\">\n<div id=\"root\"></div>\n<script>\n"
               "g_page_config = {\"api\": \"mtop.relationrecommend.wirelessrecommend.recommend\"};"
               "\n</script>\n</body>\n</html>\n";
    }

    static SimResponse Jsonp(std::string body) {
        SimResponse response;
        response.headers.emplace_back("Server", "Tengine");
        response.headers.emplace_back("Content-Type", "application/javascript;charset=UTF-8");
        response.body = std::move(body);
        return response;
    }

    // The value of the token cookie the request carries, or "".
    static std::string TokenCookieValue(const RequestRecord& r) {
        // The '=' in the prefix keeps the "_enc" companion cookie from matching; the first
        // matching piece in any Cookie header wins.
        const std::string prefix = std::string(kTokenCookie) + "=";
        for (const auto& [name, value] : r.headers) {
            if (name.size() != 6 || (name[0] != 'C' && name[0] != 'c') || name.substr(1) != "ookie")
                continue;
            size_t start = 0;
            while (start < value.size()) {
                size_t end = value.find(';', start);
                if (end == std::string::npos)
                    end = value.size();
                std::string_view piece(value.data() + start, end - start);
                while (!piece.empty() && piece.front() == ' ')
                    piece.remove_prefix(1);
                if (piece.substr(0, prefix.size()) == prefix)
                    return std::string(piece.substr(prefix.size()));
                start = end + 1;
            }
        }
        return {};
    }

    // A token refusal with a fresh token in its cookies.
    SimResponse TokenRefusal(const std::string& ret) {
        std::string token;
        int64_t expiry = 0;
        {
            std::lock_guard lock(mutex);
            // The serial makes each token new, and the base URL differs between servers on
            // different ports.
            token = Md5Hex("token" + std::to_string(++tokenSerial) + BaseUrl());
            // Expiry is in milliseconds, one hour from now.
            expiry = UnixNow() * 1000 + 3600 * 1000;
            tokens[token] = expiry;
        }
        SimResponse response = Jsonp(ApiAnswer(ret, {}, false, ""));
        // The cookie value is token_expiry; ApiSearchAnswer takes the part before the first '_',
        // and a hex MD5 contains none.
        response.headers.emplace_back("Set-Cookie", std::string(kTokenCookie) + "=" + token + "_" +
                                                        std::to_string(expiry) + ";Path=/");
        response.headers.emplace_back(
            "Set-Cookie", std::string(kTokenCookie) + "_enc=" + Md5Hex(token + "enc") + ";Path=/");
        return response;
    }

    SimResponse ApiSearchAnswer(const RequestRecord& r, const ApiQuery& q, Fault fault,
                                Answer answer) {
        const std::string cookie = TokenCookieValue(r);
        // No cookie gives an empty token, which counts as unknown and draws FAIL_SYS_TOKEN_EMPTY
        // with a fresh token.
        const std::string token = cookie.substr(0, cookie.find('_'));
        bool known = false;
        bool expired = false;
        {
            std::lock_guard lock(mutex);
            const auto it = tokens.find(token);
            known = !token.empty() && it != tokens.end();
            expired = known && it->second <= UnixNow() * 1000;
        }
        if (!known)
            return TokenRefusal("FAIL_SYS_TOKEN_EMPTY::令牌为空");
        if (expired)
            return TokenRefusal("FAIL_SYS_TOKEN_EXOIRED::令牌过期");
        // The sign must be the MD5 of token, t, appKey and the decoded data joined by '&'; a
        // malformed data field or a wrong app key is refused the same way.
        if (!q.ok || q.appKey != kApiAppKey ||
            q.sign != Md5Hex(token + "&" + q.t + "&" + q.appKey + "&" + q.data))
            return Jsonp(ApiAnswer("FAIL_SYS_ILLEGAL_ACCESS::非法请求", {}, false, ""));
        {
            std::lock_guard lock(mutex);
            // Checked only after token and signature, so a request that is not signed correctly
            // still gets a token or illegal-access answer instead.
            if (!apiRet.empty() && apiRetLeft != 0) {
                if (apiRetLeft > 0)
                    --apiRetLeft;
                return Jsonp(ApiAnswer(apiRet, {}, false, ""));
            }
        }
        if (answer == Answer::LoginRedirect)
            return Jsonp(ApiAnswer("FAIL_SYS_SESSION_EXPIRED::Session过期", {}, false, ""));
        if (answer == Answer::Verification)
            return Jsonp(
                ApiAnswer("FAIL_SYS_USER_VALIDATE::哎哟喂,被挤爆啦,请稍后重试", {}, false, ""));
        // Page 1 starts at offset 0, page 2 at 44, page 3 at 88.
        const int offset = (q.page - 1) * kApiItemsPerPage;
        std::vector<SimItem> items;
        if (answer != Answer::NoResults && fault != Fault::NoMarkers) {
            items = SearchItemsFor(q.keyword, q.source, q.sort, offset);
            // Cuts the 48-item first page of the default search down to the API's 44.
            if (items.size() > static_cast<size_t>(kApiItemsPerPage))
                items.resize(kApiItemsPerPage);
        }
        // A changed answer keeps its items under another key.
        const bool changed = answer == Answer::ChangedMarkup || fault == Fault::NoMarkers;
        return Jsonp(ApiAnswer("SUCCESS::调用成功", items, q.sort == 2, q.keyword,
                               changed ? "itemsList" : "itemsArray"));
    }

    // The scripted answer for this request, counted down; Normal when none
    // applies or the request carries the accepted cookie past a login or
    // verification.
    Answer TakeAnswer(Endpoint endpoint, const RequestRecord& r, const std::string& keyword) {
        std::lock_guard lock(mutex);
        Answer answer = Answer::Normal;
        Scripted* scripted = nullptr;
        const auto byKeyword = keywordAnswers.find(keyword);
        if (endpoint == Endpoint::Search && byKeyword != keywordAnswers.end()) {
            answer = byKeyword->second;
        } else if (const auto it = answers.find(endpoint);
                   it != answers.end() && it->second.left != 0) {
            scripted = &it->second;
            answer = scripted->answer;
        }
        // Only login and verification are lifted by the cookie; Forbidden, 429 and 503 still
        // apply.
        if ((answer == Answer::LoginRedirect || answer == Answer::Verification) &&
            CarriesCookie(r, acceptedCookie)) {
            return Answer::Normal;
        }
        if (scripted != nullptr && scripted->left > 0) {
            --scripted->left;
        }
        return answer;
    }

    SimResponse LoginRedirect(const RequestRecord& r) const {
        // The redirect carries the full original address, query included, encoded with EncodeAll
        // in redirectURL.
        std::string from = BaseUrl() + r.path;
        if (!r.query.empty()) {
            from += "?" + r.query;
        }
        SimResponse response =
            Html(302, "<html>\n<head><title>302 Found</title></head>\n<body>\n</body>\n</html>\n",
                 "utf-8");
        response.headers.emplace_back("Location",
                                      BaseUrl() + kLoginPath + "?redirectURL=" + EncodeAll(from));
        return response;
    }

    SimResponse ServiceAAnswer(const std::string& itemId, Fault fault) const {
        // An empty id skips the lookup, and ItemFor itself refuses ids that are not all digits;
        // both end in the failure text.
        const auto item = itemId.empty() ? std::nullopt : ItemFor(itemId);
        std::string result;
        // NoMarkers and NoStamp both give the failure text, so a client cannot tell them from an
        // unknown item.
        if (item && fault != Fault::NoMarkers && fault != Fault::NoStamp) {
            result = "<span id=\"jg\">下架时间  " + MarketTimeText(item->delistUnixSeconds) +
                     "  </span></td>";
        } else {
            result = "<span id=\"result\">查询失败，请检查宝贝链接</span></td>";
        }
        return Html(200,
                    ServicePageFrame("宝贝下架时间查询",
                                     "<form method=\"post\" action=\"/xjsj/search\">\n"
                                     "<input name=\"url\" /><input type=\"submit\" "
                                     "name=\"button\" value=\"查询\" />\n</form>\n"
                                     "<table class=\"r1\">\n<tr><td>宝贝ID</td><td>" +
                                         itemId + "</td></tr>\n<tr><td>查询结果</td><td>" + result +
                                         "</tr>\n</table>\n"),
                    "utf-8");
    }

    SimResponse ServiceBAnswer(const std::string& itemId, Fault fault) const {
        const auto item = itemId.empty() ? std::nullopt : ItemFor(itemId);
        std::string rows = "<table class=\"r2\">\n<tr><td width=\"150px\">宝贝ID</td><td>" +
                           itemId + "</td></tr>\n";
        if (item && fault != Fault::NoMarkers && fault != Fault::NoStamp) {
            rows +=
                "<tr><td width=\"150px\">下架时间</td>\n"
                "<td width=\"150px\"  style=\" width:150px; overflow:hidden\" "
                "class=\"text_align_center\">" +
                MarketTimeText(item->delistUnixSeconds) + "</td></tr>\n";
        } else {
            rows += "<tr><td colspan=\"2\">没有找到该宝贝</td></tr>\n";
        }
        rows += "</table>\n";
        return Html(200, ServicePageFrame("库存查询", rows), "utf-8");
    }

    SimResponse ItemPageAnswer(const std::string& itemId, Fault fault) const {
        // Ids that are not all digits give a 404.
        const auto item = ItemFor(itemId);
        if (!item) {
            return NotFoundPage();
        }
        // Either marker fault renders the page without its stamp.
        const bool stamp = fault != Fault::NoStamp && fault != Fault::NoMarkers;
        return Html(200,
                    RenderItemPage(*item, stamp, kItemPageBytes,
                                   static_cast<uint32_t>(std::hash<std::string>{}(itemId))),
                    "GBK");
    }

    SimResponse VersionAnswer(Fault fault) const {
        // A marker fault replaces the version page with a page that has no version text.
        if (fault == Fault::NoMarkers || fault == Fault::NoStamp) {
            return Html(200, "<html><body><p>Page moved.</p></body></html>\n", "utf-8");
        }
        std::lock_guard lock(mutex);
        return Html(200, versionPage, "utf-8");
    }

    // Rebuilt from the id on each call, then given the same week shift, keyword and lead that the
    // last search listing it gave it.
    std::optional<SimItem> ItemFor(const std::string& id) const {
        if (!AllDigits(id)) {
            return std::nullopt;
        }
        const int64_t now = UnixNow();
        SimItem item = MakeItem(id, BaseUrl(), now);
        std::lock_guard lock(mutex);
        ShiftForWeek(item, listingWeek, now);
        if (const auto it = keywordOfItem.find(id); it != keywordOfItem.end()) {
            item.title = TitleWithKeyword(it->second, item.title);
        }
        if (const auto it = leadOfItem.find(id); it != leadOfItem.end()) {
            item.title = it->second + item.title;
            item.seller = it->second + item.seller;
        }
        return item;
    }

    // ---- one request ----------------------------------------------------------

    // A line that is never still for long, and never gets anywhere.
    static void Trickle(SimConnection& c) {
        // Announces 1000000 bytes, then sends one space every 500 ms until a Send or Pause fails.
        if (!c.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=GBK\r\n"
                    "Content-Length: 1000000\r\nConnection: close\r\n\r\n"))
            return;
        while (c.Send(" ") && c.Pause(std::chrono::milliseconds(500))) {
        }
    }

    // 150 bytes every 100 ms: fast enough for every low-speed floor, far
    // too slow for the length announced.
    static void SteadyTrickle(SimConnection& c, bool chunked) {
        const std::string head = chunked ? "Transfer-Encoding: chunked\r\n"
                                         : "Content-Length: " + std::to_string(10u << 20) + "\r\n";
        if (!c.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=GBK\r\n" + head +
                    "Connection: close\r\n\r\n"))
            return;
        const std::string piece(150, ' ');
        // "96" is 150 in hex, the size of each chunk.
        const std::string sent = chunked ? "96\r\n" + piece + "\r\n" : piece;
        while (c.Send(sent) && c.Pause(std::chrono::milliseconds(100))) {
        }
    }

    // Far more than any answer should be, out of a small buffer, so only the
    // client's memory grows.
    static void StreamOversized(SimConnection& c) {
        // 64 MiB in 64 KiB blocks is 1024 sends, each reusing the same block.
        constexpr size_t kBytes = 64u << 20;
        const std::string block(64u << 10, 'x');
        if (!c.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=GBK\r\nContent-Length: " +
                    std::to_string(kBytes) + "\r\nConnection: close\r\n\r\n"))
            return;
        for (size_t sent = 0; sent < kBytes && c.Send(block); sent += block.size()) {
        }
    }

    // Order: classify the path, read knobs under the lock, wait out the latency, apply transport
    // faults, parse the query, take the scripted answer, then pick and send the response.
    void Serve(SimConnection& c) {
        const RequestRecord& r = c.Request();
        std::optional<Endpoint> endpoint;
        std::string itemId;
        bool api = false;
        if (r.path == "/search") {
            endpoint = Endpoint::Search;
        } else if (r.path == kApiPath) {
            // The API path shares the Search endpoint's faults, latency, blocking and scripted
            // answers with the search page.
            endpoint = Endpoint::Search;  // the same search, as the web client asks for it
            api = true;
        } else if (r.path == "/xjsj/search") {
            endpoint = Endpoint::ServiceA;
            // The url field is read to the end of the body, because the address it holds may
            // contain '&'.
            itemId = IdInAddress(PercentDecode(FormValue(r.body, "url", true).value_or(""), true));
        } else if (r.path == kServiceBPath) {
            endpoint = Endpoint::ServiceB;
            itemId = PercentDecode(FormValue(r.body, "item_id").value_or(""), true);
        } else if (r.path == "/item.htm") {
            endpoint = Endpoint::ItemPage;
            itemId = PercentDecode(FormValue(r.query, "id").value_or(""), true);
        } else if (r.path == "/40.html") {
            endpoint = Endpoint::Version;
        }

        Fault fault = Fault::None;
        int latency = 0;
        bool blockedNow = false;
        SimHandler route;
        {
            std::lock_guard lock(mutex);
            if (endpoint) {
                // Endpoints without an item id look up the empty id, so an item fault set for ""
                // applies to their requests.
                const auto itemIt = itemFaults.find({itemId, *endpoint});
                const auto it = faults.find(*endpoint);
                if (itemIt != itemFaults.end()) {
                    fault = itemIt->second;
                } else if (it != faults.end()) {
                    fault = it->second;
                }
                const auto lat = latencyMs.find(*endpoint);
                latency = lat == latencyMs.end() ? 0 : lat->second;
                blockedNow = blocked && *endpoint == Endpoint::Search;
            } else {
                const auto it = routes.find(r.path);
                if (it != routes.end()) {
                    route = it->second;
                }
            }
        }
        // A latency of 0 still calls Pause; a failed pause ends the request without an answer.
        if (!c.Pause(std::chrono::milliseconds(latency))) {
            return;
        }

        // Transport faults act before any parsing or scripted answer and consume none of them;
        // paths outside the endpoints have no fault.
        switch (fault) {
            case Fault::Refuse:
                c.Reset();
                return;
            case Fault::Silent:
                c.HoldUntilClientLeaves();
                return;
            case Fault::Trickle:
                Trickle(c);
                return;
            case Fault::SteadyTrickle:
            case Fault::SteadyTrickleChunked:
                SteadyTrickle(c, fault == Fault::SteadyTrickleChunked);
                return;
            case Fault::Oversized:
                StreamOversized(c);
                return;
            case Fault::NotFound:
                c.Answer(NotFoundPage());
                return;
            case Fault::EmptyBody:
                c.Answer(Html(200, "", "utf-8"));
                return;
            // None, NoMarkers, NoStamp and CloseMidAnswer go on to normal rendering.
            default:
                break;
        }

        SearchQuery query;
        ApiQuery apiQuery;
        if (api) {
            apiQuery = ParseApiQuery(r.query);
            query.keyword = apiQuery.keyword;
        } else if (endpoint == Endpoint::Search) {
            query = ParseSearch(r);
        }
        Markup served = Markup::Both;
        {
            std::lock_guard lock(mutex);
            served = markup;
        }
        // Classic and V2 markup have no API, so its path gives 404.
        if (api && (served == Markup::Classic || served == Markup::V2)) {
            c.Answer(NotFoundPage());
            return;
        }
        const Answer answer = endpoint ? TakeAnswer(*endpoint, r, query.keyword) : Answer::Normal;
        // For pages, these two answers also act as NoMarkers, so services and the item page show
        // their failure forms; SearchAnswer checks the answer before the fault.
        if (!api && (answer == Answer::ChangedMarkup || answer == Answer::NoResults)) {
            fault = Fault::NoMarkers;
        }

        SimResponse response;
        if (!endpoint) {
            // The login path takes precedence over any route registered for the same path.
            response = r.path == kLoginPath ? LoginPage() : route ? route(r) : NotFoundPage();
        } else if (api && !blockedNow &&
                   (answer == Answer::Normal || answer == Answer::LoginRedirect ||
                    answer == Answer::Verification || answer == Answer::ChangedMarkup ||
                    answer == Answer::NoResults)) {
            // The API writes these five answers as JSON; Forbidden, 429, 503 and blocking fall
            // through to the HTML pages below.
            response = ApiSearchAnswer(r, apiQuery, fault, answer);
        } else if (answer == Answer::LoginRedirect) {
            response = LoginRedirect(r);
        } else if (answer == Answer::Verification) {
            response = VerificationPage();
        } else if (answer == Answer::Forbidden) {
            response = StatusPage(403);
        } else if (answer == Answer::TooManyRequests) {
            response = StatusPage(429);
        } else if (answer == Answer::Unavailable) {
            response = StatusPage(503);
        } else if (blockedNow) {
            // Blocking gives an empty 200 page, checked only after the scripted answers.
            response = Html(200, "", "GBK");
        } else {
            switch (*endpoint) {
                case Endpoint::Search:
                    response = SearchAnswer(query, fault, answer);
                    break;
                case Endpoint::ServiceA:
                    response = ServiceAAnswer(itemId, fault);
                    break;
                case Endpoint::ServiceB:
                    response = ServiceBAnswer(itemId, fault);
                    break;
                case Endpoint::ItemPage:
                    response = ItemPageAnswer(itemId, fault);
                    break;
                case Endpoint::Version:
                    response = VersionAnswer(fault);
                    break;
            }
        }
        // With CloseMidAnswer the flag asks SimServer to cut the answer off.
        c.Answer(response, fault == Fault::CloseMidAnswer);
    }

    bool Start(int wantedPort) {
        {
            std::lock_guard lock(mutex);
            pageCache.clear();  // the pages carry the port
        }
        return server.Start(wantedPort);
    }
};

SimMarketplace::SimMarketplace() : m_impl(std::make_unique<Impl>()) {
    // As a version host it serves a signed rules index, empty until a test
    // publishes rules.
    SimRulesIndex rules(*this);
}

SimMarketplace::~SimMarketplace() {
    // Stops the server while Impl and the fields Serve reads still exist.
    Stop();
}

bool SimMarketplace::Start(int port) {
    return m_impl->Start(port);
}

void SimMarketplace::Stop() {
    m_impl->server.Stop();
}

int SimMarketplace::Port() const {
    return m_impl->server.Port();
}

std::string SimMarketplace::BaseUrl() const {
    return m_impl->BaseUrl();
}

std::vector<SimItem> SimMarketplace::SearchItems(const std::string& keyword, int source, int sort,
                                                 int offset) const {
    return m_impl->SearchItemsFor(keyword, source, sort, offset);
}

std::optional<SimItem> SimMarketplace::ItemById(const std::string& id) const {
    return m_impl->ItemFor(id);
}

void SimMarketplace::SetFault(Endpoint endpoint, Fault fault) {
    std::lock_guard lock(m_impl->mutex);
    // Overwrites any earlier fault for the endpoint; ClearFaults removes it.
    m_impl->faults[endpoint] = fault;
}

void SimMarketplace::SetItemFault(const std::string& itemId, Endpoint endpoint, Fault fault) {
    std::lock_guard lock(m_impl->mutex);
    // Keyed by id and endpoint together, so one id may carry different faults on different
    // endpoints.
    m_impl->itemFaults[{itemId, endpoint}] = fault;
}

void SimMarketplace::SetLatencyMs(Endpoint endpoint, int ms) {
    std::lock_guard lock(m_impl->mutex);
    // Applied by Serve as a Pause before any fault or answer.
    m_impl->latencyMs[endpoint] = ms;
}

void SimMarketplace::SetBlocked(bool blocked) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->blocked = blocked;
}

void SimMarketplace::SetLeadingTexts(std::vector<std::string> texts) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->leadingTexts = std::move(texts);
    // Cached pages carry the old texts, so the cache is emptied; leadOfItem keeps the old leads
    // until those items are listed again.
    m_impl->pageCache.clear();
}

void SimMarketplace::SetListingWeek(int week) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->listingWeek = week;
    // Page contents depend on the week, so the cache is emptied.
    m_impl->pageCache.clear();
}

void SimMarketplace::ClearFaults() {
    // Markup, leading texts, week, the API ret, routes, accepted cookie, tokens and the version
    // page are left as they are.
    std::lock_guard lock(m_impl->mutex);
    m_impl->faults.clear();
    m_impl->itemFaults.clear();
    m_impl->latencyMs.clear();
    m_impl->blocked = false;
    m_impl->answers.clear();
    m_impl->keywordAnswers.clear();
}

void SimMarketplace::SetAnswer(Endpoint endpoint, Answer answer, int count) {
    std::lock_guard lock(m_impl->mutex);
    // A count of 0 stores an answer that TakeAnswer never uses; a negative count never runs out.
    m_impl->answers[endpoint] = {answer, count};
}

void SimMarketplace::SetKeywordAnswer(const std::string& keyword, Answer answer) {
    std::lock_guard lock(m_impl->mutex);
    // Matched against the decoded UTF-8 keyword of the page or API search.
    m_impl->keywordAnswers[keyword] = answer;
}

void SimMarketplace::SetAcceptedCookie(const std::string& cookie) {
    std::lock_guard lock(m_impl->mutex);
    // Must be a whole name=value pair, as CarriesCookie compares whole pieces.
    m_impl->acceptedCookie = cookie;
}

void SimMarketplace::SetVersionPage(const std::string& utf8Body) {
    std::lock_guard lock(m_impl->mutex);
    // Read by VersionAnswer under the same lock.
    m_impl->versionPage = utf8Body;
}

void SimMarketplace::SetMarkup(Markup markup) {
    std::lock_guard lock(m_impl->mutex);
    // Not part of the page cache key; SearchAnswer and Serve read it on each request.
    m_impl->markup = markup;
}

void SimMarketplace::ExpireTokens() {
    std::lock_guard lock(m_impl->mutex);
    // Keeps every token known, so the next API request is refused as expired and gets a fresh
    // token.
    for (auto& [token, expiry] : m_impl->tokens)
        expiry = 0;
}

void SimMarketplace::SetApiRet(const std::string& ret, int count) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->apiRet = ret;
    // SetApiRet with an empty ret turns the override off whatever the count.
    m_impl->apiRetLeft = count;
}

void SimMarketplace::SetRoute(const std::string& path, SimHandler handler) {
    std::lock_guard lock(m_impl->mutex);
    // Used only for paths that match no endpoint, and never for the login path.
    m_impl->routes[path] = std::move(handler);
}

std::vector<RequestRecord> SimMarketplace::RequestLog() const {
    return m_impl->server.RequestLog();
}

void SimMarketplace::ClearRequestLog() {
    m_impl->server.ClearRequestLog();
}

}  // namespace dp::sim
