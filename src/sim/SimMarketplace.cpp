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
#include "text/Clock.h"
#include "text/Cp936.h"
#include "text/Version.h"

// The marketplace's routes and pages on the small server of SimServer.h; the
// fault knobs act on the connection through it.

namespace dp::sim {
namespace {

constexpr size_t kMaxCachedPages = 64;
constexpr size_t kSearchPageBytes = 360 * 1024;
constexpr size_t kItemPageBytes = 150 * 1024;
constexpr const char* kServiceBPath = "/stock_oper/4c2f8e1a6b0d93f5e7a1c4b8d2f06e39";

int64_t NowUnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(ClockNow().time_since_epoch()).count();
}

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
    size_t start = 0;
    while (start <= form.size()) {
        size_t end = form.find('&', start);
        if (end == std::string_view::npos) {
            end = form.size();
        }
        const std::string_view pair = form.substr(start, end - start);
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
    return !text.empty() && text.size() <= 19 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The item id of an item address: the digits after "id=", else the longest
// run of at least five digits.
std::string IdInAddress(std::string_view address) {
    for (size_t pos = address.find("id="); pos != std::string_view::npos;
         pos = address.find("id=", pos + 1)) {
        if (pos > 0 && address[pos - 1] != '?' && address[pos - 1] != '&') {
            continue;
        }
        size_t end = pos + 3;
        while (end < address.size() && address[end] >= '0' && address[end] <= '9') {
            ++end;
        }
        if (end > pos + 3) {
            return std::string(address.substr(pos + 3, end - pos - 3));
        }
    }
    std::string best;
    for (size_t i = 0; i < address.size();) {
        size_t end = i;
        while (end < address.size() && address[end] >= '0' && address[end] <= '9') {
            ++end;
        }
        if (end - i > best.size()) {
            best = std::string(address.substr(i, end - i));
        }
        i = end == i ? i + 1 : end;
    }
    return best.size() >= 5 ? best : std::string();
}

SimResponse Html(int status, std::string body, const char* charset) {
    SimResponse response;
    response.status = status;
    response.headers.emplace_back("Server", "Tengine");
    response.headers.emplace_back("Content-Type", std::string("text/html; charset=") + charset);
    response.body = std::move(body);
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
    for (int i = 0; i < 40; ++i) {
        page += ".r" + std::to_string(i) + "{padding:" + std::to_string(i % 7) +
                "px;border:1px solid #ddd}\n";
    }
    page += "</style>\n</head>\n<body>\n<div class=\"main\">\n" + content +
            "</div>\n<div class=\"footer\">Copyright 2026</div>\n</body>\n</html>\n";
    return page;
}

}  // namespace

struct SimMarketplace::Impl {
    // Knobs and caches.
    mutable std::mutex mutex;
    std::map<Endpoint, Fault> faults;
    std::map<std::pair<std::string, Endpoint>, Fault> itemFaults;
    std::map<Endpoint, int> latencyMs;
    bool blocked = false;
    std::string versionPage;
    std::map<std::string, SimHandler> routes;
    std::map<std::string, std::shared_ptr<const std::string>> pageCache;

    SimServer server{[this](SimConnection& c) { Serve(c); }};

    Impl() {
        versionPage = std::string("<html><body><p>版本：") + kVersion + "</p></body></html>\n";
    }

    std::string BaseUrl() const { return server.BaseUrl(); }

    // ---- the pages ------------------------------------------------------------

    std::shared_ptr<const std::string> SearchPage(const std::string& keyword, int source, int sort,
                                                  int offset) {
        const std::string key = keyword + '\x1f' + std::to_string(source) + std::to_string(sort) +
                                '\x1f' + std::to_string(offset);
        {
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
        const int count = source == 1 && sort == 1 && offset == 0 ? 48 : 44;
        return MakeItems(keyword, source, sort, offset, count, BaseUrl(), NowUnixSeconds());
    }

    SimResponse SearchAnswer(const RequestRecord& r, Fault fault) {
        std::string tab, sortText, offsetText;
        std::string keyword;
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
                    keyword = PercentDecode(value, true);
                } else if (name == "tab") {
                    tab = value;
                } else if (name == "sort") {
                    sortText = value;
                } else if (name == "s") {
                    offsetText = value;
                }
            }
            start = end + 1;
        }
        const int source = tab == "mall" ? 2 : 1;
        const int sort = sortText.rfind("sale", 0) == 0 ? 2 : 1;
        const int offset = std::max(0, std::atoi(offsetText.c_str()));
        if (fault == Fault::NoMarkers || fault == Fault::NoStamp) {
            return Html(200, RenderSearchPage({}, sort == 2, kSearchPageBytes, 1), "GBK");
        }
        return Html(200, *SearchPage(keyword, source, sort, offset), "GBK");
    }

    SimResponse ServiceAAnswer(const std::string& itemId, Fault fault) const {
        const auto item = itemId.empty() ? std::nullopt : ItemFor(itemId);
        std::string result;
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
        const auto item = ItemFor(itemId);
        if (!item) {
            return NotFoundPage();
        }
        const bool stamp = fault != Fault::NoStamp && fault != Fault::NoMarkers;
        return Html(200,
                    RenderItemPage(*item, stamp, kItemPageBytes,
                                   static_cast<uint32_t>(std::hash<std::string>{}(itemId))),
                    "GBK");
    }

    SimResponse VersionAnswer(Fault fault) const {
        if (fault == Fault::NoMarkers || fault == Fault::NoStamp) {
            return Html(200, "<html><body><p>Page moved.</p></body></html>\n", "utf-8");
        }
        std::lock_guard lock(mutex);
        return Html(200, versionPage, "utf-8");
    }

    std::optional<SimItem> ItemFor(const std::string& id) const {
        if (!AllDigits(id)) {
            return std::nullopt;
        }
        return MakeItem(id, BaseUrl(), NowUnixSeconds());
    }

    // ---- one request ----------------------------------------------------------

    void Serve(SimConnection& c) {
        const RequestRecord& r = c.Request();
        std::optional<Endpoint> endpoint;
        std::string itemId;
        if (r.path == "/search") {
            endpoint = Endpoint::Search;
        } else if (r.path == "/xjsj/search") {
            endpoint = Endpoint::ServiceA;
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
        if (!c.Pause(std::chrono::milliseconds(latency))) {
            return;
        }

        switch (fault) {
            case Fault::Refuse:
                c.Reset();
                return;
            case Fault::Silent:
                c.HoldUntilClientLeaves();
                return;
            case Fault::NotFound:
                c.Answer(NotFoundPage());
                return;
            case Fault::EmptyBody:
                c.Answer(Html(200, "", "utf-8"));
                return;
            default:
                break;
        }

        SimResponse response;
        if (!endpoint) {
            response = route ? route(r) : NotFoundPage();
        } else if (blockedNow) {
            response = Html(200, "", "GBK");
        } else {
            switch (*endpoint) {
                case Endpoint::Search:
                    response = SearchAnswer(r, fault);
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

SimMarketplace::SimMarketplace() : m_impl(std::make_unique<Impl>()) {}

SimMarketplace::~SimMarketplace() {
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
    m_impl->faults[endpoint] = fault;
}

void SimMarketplace::SetItemFault(const std::string& itemId, Endpoint endpoint, Fault fault) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->itemFaults[{itemId, endpoint}] = fault;
}

void SimMarketplace::SetLatencyMs(Endpoint endpoint, int ms) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->latencyMs[endpoint] = ms;
}

void SimMarketplace::SetBlocked(bool blocked) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->blocked = blocked;
}

void SimMarketplace::ClearFaults() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->faults.clear();
    m_impl->itemFaults.clear();
    m_impl->latencyMs.clear();
    m_impl->blocked = false;
}

void SimMarketplace::SetVersionPage(const std::string& utf8Body) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->versionPage = utf8Body;
}

void SimMarketplace::SetRoute(const std::string& path, SimHandler handler) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->routes[path] = std::move(handler);
}

std::vector<RequestRecord> SimMarketplace::RequestLog() const {
    return m_impl->server.RequestLog();
}

void SimMarketplace::ClearRequestLog() {
    m_impl->server.ClearRequestLog();
}

}  // namespace dp::sim
