#include "sim/SimMarketplace.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "sim/PageMarkup.h"
#include "text/Clock.h"
#include "text/Cp936.h"

// The server is a small HTTP/1.1 loop on POSIX sockets rather than
// cpp-httplib's server: the request log must keep the header lines in the
// order they arrived and the request's HTTP version, and the faults must act
// on the connection itself (reset it, hold it, cut an answer short), none of
// which cpp-httplib's handler interface exposes.

namespace dp::sim {
namespace {

constexpr int kWorkers = 16;            // connections served at once
constexpr size_t kMaxQueued = 512;      // accepted connections waiting for a worker
constexpr size_t kMaxHead = 64 * 1024;  // request line and headers
constexpr size_t kMaxBody = 16 * 1024 * 1024;
constexpr size_t kMaxLog = 10000;
constexpr size_t kMaxCachedPages = 64;
constexpr int kIoTimeoutMs = 15000;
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

const char* ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 307:
            return "Temporary Redirect";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

bool HasHeader(const std::vector<std::pair<std::string, std::string>>& headers,
               std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) {
        return h.first.size() == name.size() &&
               std::equal(h.first.begin(), h.first.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    });
}

std::string Serialize(const SimResponse& response, size_t bodyBytesAnnounced) {
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       ReasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    if (!HasHeader(response.headers, "Content-Type")) {
        head += "Content-Type: text/html\r\n";
    }
    head += "Content-Length: " + std::to_string(bodyBytesAnnounced) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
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
    struct Request {
        RequestRecord record;
        std::string path;
    };

    // Knobs, log and caches.
    mutable std::mutex mutex;
    std::map<Endpoint, Fault> faults;
    std::map<std::pair<std::string, Endpoint>, Fault> itemFaults;
    std::map<Endpoint, int> latencyMs;
    bool blocked = false;
    std::string versionPage;
    std::map<std::string, SimHandler> routes;
    std::deque<RequestRecord> log;
    std::map<std::string, std::shared_ptr<const std::string>> pageCache;

    // Server.
    std::mutex lifecycle;  // Start / Stop
    std::atomic<int> port{0};
    int listenFd = -1;
    int wakeFd = -1;  // an eventfd that becomes readable for good on Stop
    std::thread acceptor;
    std::vector<std::thread> workers;
    std::mutex queueMutex;
    std::condition_variable queueCv;
    std::deque<int> queue;
    bool stopping = false;

    Impl() { versionPage = "<html><body><p>版本：3.31</p></body></html>\n"; }

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port.load()); }

    // ---- waiting and socket input/output, all cut short by Stop --------------

    // Waits for events on fd (or only for Stop when fd < 0). Returns the
    // revents of fd, 0 on time-out, -1 when the server stops.
    int Wait(int fd, short events, int timeoutMs) const {
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, events, 0}};
        const nfds_t count = fd >= 0 ? 2 : 1;
        for (;;) {
            const int rc = ::poll(fds, count, timeoutMs);
            if (rc < 0 && errno == EINTR) {
                continue;
            }
            if (rc < 0 || (fds[0].revents & POLLIN)) {
                return -1;
            }
            return rc == 0 ? 0 : fds[1].revents;
        }
    }

    void Sleep(int ms) const {
        if (ms > 0) {
            Wait(-1, 0, ms);
        }
    }

    bool SendAll(int fd, std::string_view data) const {
        while (!data.empty()) {
            const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                data.remove_prefix(static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                const int revents = Wait(fd, POLLOUT, kIoTimeoutMs);
                if (revents <= 0 || (revents & (POLLERR | POLLHUP))) {
                    return false;
                }
                continue;
            }
            return false;
        }
        return true;
    }

    // Reads more bytes into buffer; false on end, error, time-out or Stop.
    bool ReadMore(int fd, std::string& buffer) const {
        char chunk[16384];
        for (;;) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                buffer.append(chunk, static_cast<size_t>(n));
                return true;
            }
            if (n == 0) {
                return false;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                return false;
            }
            if (Wait(fd, POLLIN, kIoTimeoutMs) <= 0) {
                return false;
            }
        }
    }

    bool ReadRequest(int fd, Request& request) const {
        std::string buffer;
        size_t headEnd;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (buffer.size() > kMaxHead || !ReadMore(fd, buffer)) {
                return false;
            }
        }
        RequestRecord& r = request.record;
        const std::string head = buffer.substr(0, headEnd);
        std::string body = buffer.substr(headEnd + 4);

        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t sp1 = requestLine.find(' ');
        const size_t sp2 = requestLine.rfind(' ');
        if (sp1 == std::string::npos || sp2 == sp1) {
            return false;
        }
        r.method = requestLine.substr(0, sp1);
        std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        r.version = requestLine.substr(sp2 + 1);
        if (target.rfind("http://", 0) == 0) {  // absolute form, as sent to a proxy
            const size_t slash = target.find('/', 7);
            target = slash == std::string::npos ? "/" : target.substr(slash);
        }
        const size_t question = target.find('?');
        r.path = target.substr(0, question);
        r.query = question == std::string::npos ? "" : target.substr(question + 1);
        request.path = r.path;

        size_t contentLength = 0;
        bool expectContinue = false;
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos) {
                continue;
            }
            std::string name = line.substr(0, colon);
            std::string value = line.substr(colon + 1);
            const size_t first = value.find_first_not_of(" \t");
            const size_t last = value.find_last_not_of(" \t");
            value = first == std::string::npos ? "" : value.substr(first, last - first + 1);
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (lower == "content-length") {
                contentLength = std::strtoull(value.c_str(), nullptr, 10);
            } else if (lower == "expect" && value.find("100") != std::string::npos) {
                expectContinue = true;
            }
            r.headers.emplace_back(std::move(name), std::move(value));
        }
        if (contentLength > kMaxBody) {
            return false;
        }
        if (expectContinue && body.size() < contentLength &&
            !SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n")) {
            return false;
        }
        while (body.size() < contentLength) {
            if (!ReadMore(fd, body)) {
                return false;
            }
        }
        body.resize(contentLength);
        r.body = std::move(body);
        return true;
    }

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

    // ---- one connection -------------------------------------------------------

    void Serve(int fd) {
        Request request;
        if (!ReadRequest(fd, request)) {
            ::close(fd);
            return;
        }
        const RequestRecord& r = request.record;
        Log(r);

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
        Sleep(latency);

        switch (fault) {
            case Fault::Refuse: {
                linger hard{1, 0};  // reset the connection instead of a clean close
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                ::close(fd);
                return;
            }
            case Fault::Silent:
                HoldUntilClientLeaves(fd);
                ::close(fd);
                return;
            case Fault::NotFound:
                Answer(fd, NotFoundPage(), false);
                return;
            case Fault::EmptyBody:
                Answer(fd, Html(200, "", "utf-8"), false);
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
        Answer(fd, response, fault == Fault::CloseMidAnswer);
    }

    void Answer(int fd, const SimResponse& response, bool cutShort) const {
        const std::string head = Serialize(response, response.body.size());
        if (SendAll(fd, head)) {
            const size_t bytes = cutShort ? response.body.size() / 2 : response.body.size();
            SendAll(fd, std::string_view(response.body).substr(0, bytes));
        }
        ::shutdown(fd, SHUT_WR);
        // Let the client read everything before the socket goes (a close with
        // unread input would reset the connection).
        std::string drain;
        for (int i = 0; i < 5 && drain.size() < kMaxHead; ++i) {
            if (Wait(fd, POLLIN, 200) <= 0) {
                break;
            }
            const size_t before = drain.size();
            if (!ReadMore(fd, drain) || drain.size() == before) {
                break;
            }
        }
        ::close(fd);
    }

    void HoldUntilClientLeaves(int fd) const {
        char chunk[4096];
        for (;;) {
            const int revents = Wait(fd, POLLIN | POLLRDHUP, -1);
            if (revents < 0 || (revents & (POLLERR | POLLHUP | POLLRDHUP | POLLNVAL))) {
                return;
            }
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                return;
            }
        }
    }

    void Log(const RequestRecord& r) {
        std::lock_guard lock(mutex);
        log.push_back(r);
        if (log.size() > kMaxLog) {
            log.pop_front();
        }
    }

    // ---- threads --------------------------------------------------------------

    void Accept() {
        for (;;) {
            const int revents = Wait(listenFd, POLLIN, -1);
            if (revents < 0) {
                return;
            }
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    Sleep(10);  // out of descriptors: give the workers time to free some
                }
                continue;
            }
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::unique_lock lock(queueMutex);
            if (queue.size() >= kMaxQueued) {
                lock.unlock();
                ::close(fd);
                continue;
            }
            queue.push_back(fd);
            lock.unlock();
            queueCv.notify_one();
        }
    }

    void Work() {
        for (;;) {
            int fd;
            {
                std::unique_lock lock(queueMutex);
                queueCv.wait(lock, [&] { return stopping || !queue.empty(); });
                if (stopping) {
                    return;
                }
                fd = queue.front();
                queue.pop_front();
            }
            Serve(fd);
        }
    }

    bool Start(int wantedPort) {
        std::lock_guard guard(lifecycle);
        if (listenFd >= 0) {
            return false;
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            return false;
        }
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(wantedPort));
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 128) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(fd);
            return false;
        }
        const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake < 0) {
            ::close(fd);
            return false;
        }
        listenFd = fd;
        wakeFd = wake;
        port.store(ntohs(address.sin_port));
        {
            std::lock_guard lock(mutex);
            pageCache.clear();  // the pages carry the port
        }
        {
            std::lock_guard lock(queueMutex);
            stopping = false;
        }
        try {
            acceptor = std::thread([this] { Accept(); });
            for (int i = 0; i < kWorkers; ++i) {
                workers.emplace_back([this] { Work(); });
            }
        } catch (const std::system_error&) {
            StopLocked();
            return false;
        }
        return true;
    }

    void Stop() {
        std::lock_guard guard(lifecycle);
        StopLocked();
    }

    void StopLocked() {
        if (listenFd < 0) {
            return;
        }
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
        {
            std::lock_guard lock(queueMutex);
            stopping = true;
        }
        queueCv.notify_all();
        if (acceptor.joinable()) {
            acceptor.join();
        }
        for (auto& worker : workers) {
            worker.join();
        }
        workers.clear();
        for (const int fd : queue) {
            ::close(fd);
        }
        queue.clear();
        ::close(listenFd);
        ::close(wakeFd);
        listenFd = -1;
        wakeFd = -1;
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
    m_impl->Stop();
}

int SimMarketplace::Port() const {
    return m_impl->port.load();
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
    std::lock_guard lock(m_impl->mutex);
    return {m_impl->log.begin(), m_impl->log.end()};
}

void SimMarketplace::ClearRequestLog() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->log.clear();
}

}  // namespace dp::sim
