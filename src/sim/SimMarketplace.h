#pragma once
// The simulated marketplace: search pages, the two lookup services, item
// pages and the version page on one SimServer on 127.0.0.1, with fault knobs
// and a request log for tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimItem.h"
#include "sim/SimServer.h"

namespace dp::sim {

enum class Endpoint { Search, ServiceA, ServiceB, ItemPage, Version };

enum class Fault {
    None,
    Refuse,          // the connection is closed before any answer
    CloseMidAnswer,  // part of the answer, then the connection closes
    EmptyBody,       // 200 with an empty body
    NotFound,        // 404 with a small page
    Silent,          // no answer until the client gives up
    Trickle,         // a head, then one body byte every 500 ms until the client gives up
    // A head with a length of 10 MiB, then 1.5 KiB a second (above the
    // low-speed floor) until the client gives up.
    SteadyTrickle,
    SteadyTrickleChunked,  // the same in chunks, without a length
    Oversized,             // a 64 MiB body, streamed until the client gives up
    NoMarkers,             // an answer without the markers the client looks for
    NoStamp,               // item page without "&ends="
};

// What the marketplace answers instead of its page: the ways a marketplace
// blocks a client, and a search page whose markup has changed.
enum class Answer {
    Normal,
    LoginRedirect,    // 302 to the login page (/member/login.jhtml, a login form)
    Verification,     // 200 with a slider verification page
    Forbidden,        // 403
    TooManyRequests,  // 429
    Unavailable,      // 503
    ChangedMarkup,    // search: the items in a markup the item patterns do not
                      // know; other endpoints: an answer without their markers
    NoResults,        // search: a page that says it found nothing
};

// Which search answers the marketplace serves.
enum class Markup {
    Both,     // the classic page at /search and the JSON API (the default)
    Classic,  // the classic page only; the API answers 404
    Api,      // the API only; /search is a page whose items its script loads
    V2,       // /search in a changed markup only an updated rule reads; no API
};

class SimMarketplace {
  public:
    SimMarketplace();
    ~SimMarketplace();
    SimMarketplace(const SimMarketplace&) = delete;
    SimMarketplace& operator=(const SimMarketplace&) = delete;

    bool Start(int port = 0);  // 0: a free port
    void Stop();
    int Port() const;
    std::string BaseUrl() const;  // "http://127.0.0.1:PORT"

    // Ground truth: the items a search page lists.
    std::vector<SimItem> SearchItems(const std::string& keyword, int source, int sort,
                                     int offset) const;
    std::optional<SimItem> ItemById(const std::string& id) const;

    // Fault knobs.
    void SetFault(Endpoint endpoint, Fault fault);
    void SetItemFault(const std::string& itemId, Endpoint endpoint, Fault fault);
    void SetLatencyMs(Endpoint endpoint, int ms);
    void SetBlocked(bool blocked);  // search pages come back empty
    void ClearFaults();
    // The whole UTF-8 body of /40.html; by default it holds "<p>版本：" and the
    // program's own version.
    void SetVersionPage(const std::string& utf8Body);

    // The next `count` requests to `endpoint` get `answer` (count < 0: every
    // request until changed). A connection fault of SetFault goes first.
    void SetAnswer(Endpoint endpoint, Answer answer, int count = -1);
    // Search pages for this keyword get `answer`; goes before SetAnswer,
    // so one press can be blocked and another not.
    void SetKeywordAnswer(const std::string& keyword, Answer answer);
    // A request whose Cookie header holds this name=value pair passes a login
    // or verification answer, as a logged-in browser's session would; "" (the
    // default): none passes.
    void SetAcceptedCookie(const std::string& cookie);

    // The first titles and sellers of every search page begin with these
    // texts, one for each item in the page's order, as sellers may name
    // their items ("=1+1 ", "-50%"); empty (the default): none.
    void SetLeadingTexts(std::vector<std::string> texts);

    // The week the marketplace is in (0, the default, lists every keyword's
    // first items): from week 1 on, every fifth item of a search page from
    // the third on is a newcomer in the place of week 0's, and every item
    // whose id ends in 3 or 7 delists five hours later for each week passed,
    // as competitors that relisted. Its search pages, lookups and item pages
    // all agree.
    void SetListingWeek(int week);

    // Which search answers it serves (Both by default).
    void SetMarkup(Markup markup);
    // The API's tokens given out so far expire: their next request is
    // answered FAIL_SYS_TOKEN_EXOIRED with a fresh token.
    void ExpireTokens();
    // The next `count` API requests (count < 0: every one until changed) are
    // answered with this ret text, e.g. "FAIL_SYS_USER_VALIDATE::…", once
    // their token and signature are right; "" ends it.
    void SetApiRet(const std::string& ret, int count = -1);

    // An extra route for tests of the HTTP client (any method, exact path).
    void SetRoute(const std::string& path, SimHandler handler);

    std::vector<RequestRecord> RequestLog() const;  // the last 10000 requests
    void ClearRequestLog();

    struct Impl;

  private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace dp::sim
