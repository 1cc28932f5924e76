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
    f.answer.page = TextFromBytes(WebRequest(url, options));
    f.verdict = ClassifySearchAnswer(f.answer);
    return f;
}

// Only an empty or failed answer is fetched again: a login, verification or
// refusal would only get worse, and any other page is the answer.
Fetched FetchPage(const CancelToken& cancel, const std::string& url, const std::string& cookie) {
    Fetched f = FetchOnce(cancel, url, cookie);
    for (int delayMs : kPageRetryDelaysMs) {
        if (f.verdict.outcome != PageOutcome::Empty)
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
Written WriteMatches(Session& session, const CollectPress& press, const CollectJob& job,
                     const std::string& keyword, const RegexObject& matcher) {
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
        session.Table().SetCellsById(press.rowIds[index], cells, &keyword);
        ++written.rows;
        if (press.knownIds.count(itemId) > 0)
            ++written.alreadyInTable;
    }
    return written;
}

}  // namespace

std::string SearchAddress(const std::string& searchHost, const CollectJob& job,
                          const std::string& keyword) {
    const bool popularity = job.sort == 1;
    std::string url = searchHost;
    url += popularity ? "/search?&promote=0&sort=renqi-desc" : "/search?&promote=0&sort=sale-desc";
    url += job.source == 1 ? "&tab=all&q=" : "&tab=mall&q=";
    url += PercentEncode(keyword);
    url += popularity ? "&apassall=1&bcoffset=1&s=" : "&apassall=1&s=";
    url += IntegerToText(static_cast<int64_t>(job.page - 1) * 44);
    return url;
}

void RunPageJob(Session& session, CollectPress& press, int64_t jobCode) {
    const std::string keyword = session.Window().KeywordText();
    const std::optional<CollectJob> job = DecodeJobCode(jobCode);
    const CancelToken& cancel = *press.cancel;
    Written written;
    if (job && !cancel.Cancelled()) {
        const std::string url = SearchAddress(session.Urls().searchHost, *job, keyword);
        const Fetched fetched = FetchPage(cancel, url, session.LoginCookieFor(url));
        if (!cancel.Cancelled()) {
            PageOutcome outcome = fetched.verdict.outcome;
            if (outcome == PageOutcome::Normal) {
                RegexObject matcher;
                matcher.Search(ItemPattern(job->sort), fetched.answer.page);
                written = WriteMatches(session, press, *job, keyword, matcher);
                if (written.rows > 0)
                    session.Work().NoteItemsFound();
                else
                    outcome = PageOutcome::MarkupChanged;  // list markup the patterns cannot cut
            }
            if (IsBlocked(outcome))
                session.Progress().PageBlocked();
            session.Work().NotePage({press.serial, keyword, job->page, outcome, written.rows});
        }
    }
    session.Progress().PageDone(written.rows, written.alreadyInTable);
    // The hand-over comes when every job of the press has ended; this job
    // keeps its own unit of work until the dispatch has counted its lookups.
    if (press.jobsLeft.fetch_sub(1) == 1 && !session.Closing() && !cancel.Cancelled()) {
        session.RaiseHandOver(press.cancel);
    }
    session.EndWork();
}

}  // namespace dp
