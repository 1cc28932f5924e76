#include "collect/SearchPageCollector.h"

#include <array>
#include <chrono>

#include "collect/ItemPatterns.h"
#include "collect/KeywordEncoding.h"
#include "collect/PageClassification.h"
#include "net/WebRequest.h"
#include "regex/RegexObject.h"
#include "text/Number.h"
#include "text/Text.h"

namespace dp {

namespace {

struct Fetched {
    PageAnswer answer;
    PageVerdict verdict;
};

// `cookie`: the seller's login cookie where it may go, else "".
Fetched FetchOnce(const CancelToken& cancel, const std::string& url, const std::string& cookie) {
    Fetched f;
    // A copy per attempt: the request merges the answer's cookies into it,
    // and every attempt sends the seller's cookie as given.
    std::string cookies = cookie;
    WebRequestOptions options;
    options.cancel = &cancel;
    options.cookies = &cookies;
    options.responseStatus = &f.answer.status;
    options.finalUrl = &f.answer.finalUrl;
    options.failure = &f.answer.failure;
    options.maxResponseBytes = kSearchPageCap;
    f.answer.page = PageText(WebRequest(url, options));
    f.verdict = ClassifySearchAnswer(f.answer);
    return f;
}

bool WorthFetchingAgain(PageOutcome outcome) {
    return outcome == PageOutcome::Empty || outcome == PageOutcome::Malformed ||
           outcome == PageOutcome::ConnectionFailed;
}

// Only an empty, malformed or unconnected answer is fetched again: a login,
// verification or refusal would only get worse, a time-out has already cost
// its phases and an oversized page would come back as large; any other page
// is the answer.
Fetched FetchPage(const CancelToken& cancel, const std::string& url, const std::string& cookie) {
    Fetched f = FetchOnce(cancel, url, cookie);
    for (int delayMs : kPageRetryDelaysMs) {
        if (!WorthFetchingAgain(f.verdict.outcome))
            break;
        if (!cancel.SleepFor(std::chrono::milliseconds(delayMs)))
            break;
        f = FetchOnce(cancel, url, cookie);
    }
    return f;
}

struct Written {
    int rows = 0;
    int alreadyInTable = 0;  // rows whose item an earlier press had found
};

// Writes the matches into the page's run of rows; surplus matches are
// dropped.
Written WriteMatches(ItemTable& table, const CollectPress& press, const CollectJob& job,
                     const RegexObject& matcher) {
    const int offset = PageOffset(job.source, job.sort, job.page);
    const int run = PageRunLength(job.source, job.sort, job.page);
    const int matches = matcher.MatchCount();
    const std::string pageText = IntegerToText(job.page);
    Written written;
    for (int i = 1; i <= matches && i <= run; ++i) {
        const size_t index = static_cast<size_t>(offset + i - 1);
        if (index >= press.rowIds.size())
            break;
        // The groups in the order the page job reads them.
        const std::string title = matcher.SubMatchText(i, 4);
        const std::string price = matcher.SubMatchText(i, 2);
        const std::string count = matcher.SubMatchText(i, 1);
        const std::string seller = matcher.SubMatchText(i, 5);
        const std::string itemId = matcher.SubMatchText(i, 6);
        const std::string address = matcher.SubMatchText(i, 3);
        const std::string number = IntegerToText(job.firstRow + offset + i);
        std::array<const std::string*, kItemColumnCount> cells{};
        cells[kColNumber] = &number;
        cells[kColPage] = &pageText;
        cells[kColTitle] = &title;
        cells[kColPrice] = &price;
        cells[kColCount] = &count;
        cells[kColSeller] = &seller;
        cells[kColAddress] = &address;
        cells[kColItemId] = &itemId;
        // The row's origin names the keyword this job searched for.
        table.SetCellsById(press.rowIds[index], cells, &job.keyword);
        ++written.rows;
        if (press.knownIds.count(itemId) > 0)
            ++written.alreadyInTable;
    }
    return written;
}

}  // namespace

std::string SearchAddress(const std::string& searchHost, const CollectJob& job) {
    const bool popularity = job.sort == 1;
    std::string url = searchHost;
    url += popularity ? "/search?&promote=0&sort=renqi-desc" : "/search?&promote=0&sort=sale-desc";
    url += job.source == 1 ? "&tab=all&q=" : "&tab=mall&q=";
    url += PercentEncode(job.keyword);
    url += popularity ? "&apassall=1&bcoffset=1&s=" : "&apassall=1&s=";
    url += IntegerToText(static_cast<int64_t>(job.page - 1) * 44);
    return url;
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
    const std::string url = SearchAddress(context.searchHost, job);
    const Fetched fetched = FetchPage(cancel, url, context.cookie.For(url));
    if (cancel.Cancelled()) {
        result.stopped = true;
        return result;
    }
    PageOutcome outcome = fetched.verdict.outcome;
    if (outcome == PageOutcome::Normal) {
        RegexObject matcher;
        matcher.Search(ItemPattern(job.sort), fetched.answer.page);
        const Written written = WriteMatches(context.table, press, job, matcher);
        result.report.items = written.rows;
        result.alreadyInTable = written.alreadyInTable;
        if (written.rows == 0)
            outcome = PageOutcome::MarkupChanged;  // list markup the patterns cannot cut
    }
    result.report.outcome = outcome;
    return result;
}

}  // namespace dp
