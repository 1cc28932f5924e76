#include "collect/SearchPageCollector.h"

#include <array>
#include <chrono>

#include "collect/TokenJar.h"
#include "net/WebRequest.h"
#include "rules/AnswerText.h"
#include "rules/RuleBook.h"
#include "rules/SearchAddressing.h"
#include "rules/SearchReading.h"
#include "text/Number.h"
#include "text/Text.h"

namespace dp {

namespace {

struct Fetched {
    PageAnswer answer;
    SearchReading reading;
    std::string url;             // of the last attempt
    std::string requestHeaders;  // as sent, the cookies among them
};

struct PageFetch {
    const PageJobContext& context;
    const RuleDefinition& rule;
    const CollectJob& job;
    size_t maxItems;
};

std::string HostOf(const PageFetch& f) {
    const Endpoints* endpoints = f.context.endpoints;
    const bool chosen = endpoints != nullptr && endpoints->searchHost != Endpoints{}.searchHost;
    return RuleSearchHost(f.rule, f.context.searchHost, chosen,
                          endpoints != nullptr ? endpoints->apiHost : std::string());
}

SearchQuery QueryOf(const CollectJob& job) {
    return {job.keyword, job.source, job.sort, job.page};
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string HeaderText(const RuleDefinition& rule) {
    std::string text;
    for (const auto& [name, value] : rule.request.headers) {
        if (!text.empty())
            text += "\r\n";
        text += name + ": " + value;
    }
    return text;
}

// One request and its reading; a signed request whose token is refused is
// asked again with the token that came with the refusal, at most as often as
// the rule allows.
Fetched FetchOnce(const PageFetch& f) {
    const std::string host = HostOf(f);
    const SignedRequest& signing = f.rule.request.signedRequest;
    Fetched fetched;
    for (int tokenTry = 0;; ++tokenTry) {
        fetched = Fetched{};
        // The address is the same with any token: the seller's cookie for
        // it is known before the token is chosen.
        const std::string sellerCookies =
            f.rule.request.loginCookie
                ? f.context.cookie.For(BuildSearchRequest(f.rule, host, QueryOf(f.job), "", 0).url)
                : "";
        // The token signed with and the cookie sent come from one state of
        // the jar, which the other pages of the press may renew meanwhile.
        const TokenJar::Snapshot tokens =
            signing.used ? TokenJar::Shared().Tokens(host, signing.tokenCookie, sellerCookies)
                         : TokenJar::Snapshot{"", sellerCookies};
        const RuleRequest request = BuildSearchRequest(f.rule, host, QueryOf(f.job), tokens.token,
                                                       signing.used ? NowMs() : 0);
        fetched.url = request.url;
        // A copy per attempt: the request merges the answer's cookies into
        // it, and every attempt sends the seller's cookie as given.
        std::string cookies = tokens.cookies;
        std::string headers = HeaderText(f.rule);
        WebRequestOptions options;
        options.method = f.rule.request.method == "POST" ? 1 : 0;
        options.cancel = &f.context.cancel;
        options.cookies = &cookies;
        if (!headers.empty())
            options.headers = &headers;
        options.responseStatus = &fetched.answer.status;
        options.finalUrl = &fetched.answer.finalUrl;
        options.failure = &fetched.answer.failure;
        options.maxResponseBytes = f.rule.limits.searchAnswerBytes;
        fetched.requestHeaders = headers;
        if (!cookies.empty())
            fetched.requestHeaders += (headers.empty() ? "" : "\r\n") + ("Cookie: " + cookies);
        std::string responseHeaders;
        options.responseHeaders = &responseHeaders;
        fetched.answer.page =
            AnswerText(WebRequest(request.url, options), responseHeaders, f.rule.answer.charset);
        fetched.reading = ReadSearchAnswer(f.rule, fetched.answer, f.job.sort, f.maxItems);
        if (!fetched.reading.tokenRejected)
            break;
        TokenJar::Shared().Take(host, signing.tokenCookie, cookies);
        if (tokenTry >= signing.tokenRetries || f.context.cancel.Cancelled())
            break;
    }
    return fetched;
}

bool WorthFetchingAgain(PageOutcome outcome) {
    return outcome == PageOutcome::Empty || outcome == PageOutcome::Malformed ||
           outcome == PageOutcome::ConnectionFailed;
}

// Only an empty, malformed or unconnected answer is fetched again: a login,
// verification or refusal would only get worse, a time-out has already cost
// its phases and an oversized page would come back as large; any other page
// is the answer.
Fetched FetchPage(const PageFetch& f) {
    Fetched fetched = FetchOnce(f);
    for (int delayMs : kPageRetryDelaysMs) {
        if (!WorthFetchingAgain(fetched.reading.outcome))
            break;
        if (!f.context.cancel.SleepFor(std::chrono::milliseconds(delayMs)))
            break;
        fetched = FetchOnce(f);
    }
    return fetched;
}

// The other rules of the book on a page the active one read as changed: on
// the same answer when their request is the same, else on one fresh request
// of their own. The first that reads items becomes the active rule.
std::shared_ptr<const PageRule> ReadByAnotherRule(const PageJobContext& context,
                                                  const CollectJob& job, size_t maxItems,
                                                  const PageRule& active, Fetched& fetched) {
    for (const auto& other : RuleBook::Shared().All()) {
        if (context.cancel.Cancelled())
            return nullptr;
        if (other->Name() == active.Name())
            continue;
        const RuleDefinition& rule = other->Definition();
        const PageFetch f{context, rule, job, maxItems};
        const bool sameRequest =
            !rule.request.signedRequest.used &&
            rule.request.method == active.Definition().request.method &&
            BuildSearchRequest(rule, HostOf(f), QueryOf(job)).url == fetched.url;
        Fetched candidate;
        if (sameRequest) {
            candidate.answer = fetched.answer;
            candidate.url = fetched.url;
            candidate.requestHeaders = fetched.requestHeaders;
            candidate.reading = ReadSearchAnswer(rule, candidate.answer, job.sort, maxItems);
        } else {
            candidate = FetchOnce(f);
        }
        if (candidate.reading.outcome == PageOutcome::Normal) {
            fetched = std::move(candidate);
            RuleBook::Shared().Switch(other);
            return other;
        }
    }
    return nullptr;
}

// No rule of the book reads the page: newer rules are asked for and, when
// one came, the (new) active rule and then the others read the same answer;
// a page still unread is kept for the maker.
void ReadAfterUpdate(const PageJobContext& context, const CollectJob& job, size_t maxItems,
                     Fetched& fetched, PageJobResult& result) {
    UnreadPageHook& hook = *context.unreadPages;
    if (hook.UpdateRules(context.cancel) && !context.cancel.Cancelled()) {
        const std::shared_ptr<const PageRule> active = RuleBook::Shared().Active();
        const SearchReading reading =
            ReadSearchAnswer(active->Definition(), fetched.answer, job.sort, maxItems);
        if (reading.outcome == PageOutcome::Normal) {
            fetched.reading = reading;
            return;
        }
        if (const auto other = ReadByAnotherRule(context, job, maxItems, *active, fetched)) {
            result.switchedRule = other->Label();
            return;
        }
    }
    if (!context.cancel.Cancelled())
        result.keptPage = hook.KeepPage(fetched.url, fetched.requestHeaders, fetched.answer);
}

struct Written {
    int rows = 0;
    int alreadyInTable = 0;  // rows whose item an earlier press had found
};

// Writes the items into the page's run of rows; surplus items are dropped.
Written WriteItems(ItemTable& table, const CollectPress& press, const CollectJob& job,
                   const std::vector<RuleItem>& items) {
    const int offset = PageOffset(job.source, job.sort, job.page);
    const int run = PageRunLength(job.source, job.sort, job.page);
    const std::string pageText = IntegerToText(job.page);
    Written written;
    for (int i = 1; i <= static_cast<int>(items.size()) && i <= run; ++i) {
        const size_t index = static_cast<size_t>(offset + i - 1);
        if (index >= press.rowIds.size())
            break;
        const RuleItem& item = items[static_cast<size_t>(i - 1)];
        const std::string number = IntegerToText(job.firstRow + offset + i);
        std::array<const std::string*, kItemColumnCount> cells{};
        cells[kColNumber] = &number;
        cells[kColPage] = &pageText;
        cells[kColTitle] = &item[static_cast<size_t>(ItemField::Title)];
        cells[kColPrice] = &item[static_cast<size_t>(ItemField::Price)];
        cells[kColCount] = &item[static_cast<size_t>(ItemField::Count)];
        cells[kColSeller] = &item[static_cast<size_t>(ItemField::Seller)];
        cells[kColAddress] = &item[static_cast<size_t>(ItemField::Address)];
        cells[kColItemId] = &item[static_cast<size_t>(ItemField::Id)];
        // The row's origin names the keyword this job searched for.
        table.SetCellsById(press.rowIds[index], cells, &job.keyword);
        ++written.rows;
        if (press.knownIds.count(item[static_cast<size_t>(ItemField::Id)]) > 0)
            ++written.alreadyInTable;
    }
    return written;
}

}  // namespace

std::string SearchAddress(const std::string& searchHost, const CollectJob& job) {
    const auto rule = RuleBook::Shared().Active();
    return BuildSearchRequest(rule->Definition(), searchHost, QueryOf(job)).url;
}

PageJobResult RunPageJob(const PageJobContext& context, const CollectPress& press,
                         const CollectJob& job) {
    const CancelToken& cancel = context.cancel;
    PageJobResult result;
    result.report.press = press.serial;
    result.report.keyword = job.keyword;
    result.report.page = job.page;
    if (cancel.Cancelled()) {
        result.stopped = true;
        return result;
    }
    const std::shared_ptr<const PageRule> rule = RuleBook::Shared().Active();
    const auto maxItems = static_cast<size_t>(PageRunLength(job.source, job.sort, job.page));
    Fetched fetched = FetchPage({context, rule->Definition(), job, maxItems});
    if (cancel.Cancelled()) {
        result.stopped = true;
        return result;
    }
    if (fetched.reading.outcome == PageOutcome::MarkupChanged) {
        if (const auto other = ReadByAnotherRule(context, job, maxItems, *rule, fetched))
            result.switchedRule = other->Label();
        if (cancel.Cancelled()) {
            result.stopped = true;
            return result;
        }
    }
    if (fetched.reading.outcome == PageOutcome::MarkupChanged && context.unreadPages != nullptr) {
        ReadAfterUpdate(context, job, maxItems, fetched, result);
        if (cancel.Cancelled()) {
            result.stopped = true;
            return result;
        }
    }
    PageOutcome outcome = fetched.reading.outcome;
    if (outcome == PageOutcome::Normal) {
        const Written written = WriteItems(context.table, press, job, fetched.reading.items);
        result.report.items = written.rows;
        result.alreadyInTable = written.alreadyInTable;
        if (written.rows == 0)
            outcome = PageOutcome::MarkupChanged;  // items with no row to take them
    }
    result.report.outcome = outcome;
    return result;
}

}  // namespace dp
