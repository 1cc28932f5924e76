#include "lookup/DelistLookup.h"

#include "collect/PageClassification.h"
#include "lookup/StampToDateText.h"
#include "net/ReadUrl.h"
#include "net/WebRequest.h"
#include "rules/AnswerText.h"
#include "rules/LookupFinding.h"
#include "rules/RuleBook.h"
#include "table/LookupFailure.h"
#include "text/DateTime.h"
#include "text/Text.h"

namespace dp {

namespace {

constexpr int kAttemptsA = 2;
constexpr int kAttemptsB = 2;
constexpr int kAttemptsPage = 3;
constexpr int kServiceTimeoutSeconds = 10;
// The years a delisting time may fall in; any other is no item's.
constexpr int kFirstDelistYear = 2000;
constexpr int kLastDelistYear = 2100;

// Only the byte 0x20 is trimmed from service A's answer.
std::string TrimBlanks(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The blanks around it (a tab, a space, an ideographic space) are the
// services' own and stay in the cell; the time inside decides.
bool IsUsableDelistTime(std::string_view text) {
    constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
    for (;;) {
        if (text.starts_with(' ') || text.starts_with('\t'))
            text.remove_prefix(1);
        else if (text.starts_with(kIdeographicSpace))
            text.remove_prefix(kIdeographicSpace.size());
        else
            break;
    }
    for (;;) {
        if (text.ends_with(' ') || text.ends_with('\t'))
            text.remove_suffix(1);
        else if (text.ends_with(kIdeographicSpace))
            text.remove_suffix(kIdeographicSpace.size());
        else
            break;
    }
    const DateTime time = TextToDateTime(text);
    return !(time == EarliestDateTime()) && time.year >= kFirstDelistYear &&
           time.year <= kLastDelistYear;
}

std::string Slashes(const std::string& text) {
    return Replace(text, "-", "/");
}

// The body of a lookup request: the rule's template with {url}, {id} and
// {查询} form-encoded.
std::string LookupBody(const std::string& bodyTemplate, const std::string& itemUrl,
                       const std::string& itemId) {
    static const std::string query = FormEncode("查询");
    std::string body = bodyTemplate;
    const std::pair<std::string, std::string> variables[] = {
        {"{url}", FormEncode(itemUrl)}, {"{id}", FormEncode(itemId)}, {"{查询}", query}};
    for (const auto& [name, value] : variables) {
        for (size_t at = 0; (at = body.find(name, at)) != std::string::npos; at += value.size())
            body.replace(at, name.size(), value);
    }
    return body;
}

// A service without a host counts as failing: no request, an empty answer.
PageAnswer AskService(const CancelToken& cancel, const std::string& host, const std::string& path,
                      bool post, const std::string& body, size_t cap) {
    PageAnswer answer;
    if (host.empty())
        return answer;
    WebRequestOptions options;
    options.method = post ? 1 : 0;
    if (post)
        options.body = body;
    options.timeoutSeconds = kServiceTimeoutSeconds;
    options.cancel = &cancel;
    options.responseStatus = &answer.status;
    options.finalUrl = &answer.finalUrl;
    options.failure = &answer.failure;
    options.maxResponseBytes = cap;
    std::string responseHeaders;
    options.responseHeaders = &responseHeaders;
    // The services write UTF-8 unless they say otherwise.
    answer.page =
        AnswerText(WebRequest(host + path, options), responseHeaders, KeywordCharset::Utf8);
    return answer;
}

PageAnswer ReadItemPage(const CancelToken& cancel, const std::string& itemUrl,
                        const std::string& cookie, size_t cap) {
    PageAnswer answer;
    ReadUrlOptions options;
    options.cancel = &cancel;
    options.cookie = cookie;
    options.responseStatus = &answer.status;
    options.finalUrl = &answer.finalUrl;
    options.failure = &answer.failure;
    options.maxResponseBytes = cap;
    // Item pages are GBK unless they say otherwise.
    answer.page = AnswerText(ReadUrl(itemUrl, options), {}, KeywordCharset::Gbk);
    return answer;
}

// One request to a lookup source, through the run's gate when there is a
// run. The caller makes the request unless Skipped(), then settles it with
// whether the answer held what it looked for.
class SourceCall {
  public:
    SourceCall(LookupRun* run, LookupSource source, const CancelToken& cancel)
        : m_run(run), m_source(source), m_cancel(cancel) {
        if (m_run)
            m_pass = m_run->sources.Enter(source, cancel);
    }
    ~SourceCall() {
        if (m_run && !m_settled)
            m_run->sources.Abandon(m_source, m_pass);
    }
    SourceCall(const SourceCall&) = delete;
    SourceCall& operator=(const SourceCall&) = delete;

    bool Skipped() const { return m_pass == SourceGates::Pass::Skip; }

    // True when the answer was a block (the source is then skipped by the
    // rest of the run).
    bool Settle(const PageAnswer& answer, bool gotWhatWasLookedFor) {
        if (!m_run || m_cancel.Cancelled())
            return false;
        m_settled = true;
        PageOutcome outcome = PageOutcome::Normal;
        if (!gotWhatWasLookedFor)
            outcome = ClassifyLookupAnswer(answer).outcome;
        bool budgetSpent = false;
        if (m_run->sources.Report(m_source, m_pass, outcome, &budgetSpent) && m_run->sourceBlocked)
            m_run->sourceBlocked({m_source, outcome, budgetSpent});
        return IsBlocked(outcome);
    }

  private:
    LookupRun* m_run;
    LookupSource m_source;
    const CancelToken& m_cancel;
    SourceGates::Pass m_pass = SourceGates::Pass::Ask;
    bool m_settled = false;
};

}  // namespace

SourceGates::Pass SourceGates::Enter(LookupSource source, const CancelToken& cancel) {
    // Registered before the lock: a cancelled token calls the waker at once.
    CancelToken::Registration wake(&cancel, [this] {
        { std::lock_guard lock(m_mutex); }
        m_changed.notify_all();
    });
    State& state = m_states[static_cast<size_t>(source)];
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (cancel.Cancelled())
            return Pass::Skip;
        // The budget runs from the first request; a report that finds it
        // spent sets the service aside and says so.
        auto& firstAsked = m_firstAsked[static_cast<size_t>(source)];
        if (!firstAsked)
            firstAsked = std::chrono::steady_clock::now();
        switch (state) {
            case State::Unknown:
                state = State::Probing;
                return Pass::Probe;
            case State::Open:
                return Pass::Ask;
            case State::Blocked:
                return Pass::Skip;
            case State::Probing:
                m_changed.wait(lock);
                break;
        }
    }
}

bool SourceGates::Report(LookupSource source, Pass pass, PageOutcome outcome, bool* budgetSpent) {
    State& state = m_states[static_cast<size_t>(source)];
    int& timeOuts = m_timeOutsInARow[static_cast<size_t>(source)];
    const bool timedOut = outcome == PageOutcome::TimedOut;
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        timeOuts = timedOut ? timeOuts + 1 : 0;
        if (outcome == PageOutcome::Normal)
            m_answered[static_cast<size_t>(source)] = true;
        const bool overBudget = OverBudget(source, std::chrono::steady_clock::now());
        if (IsBlocked(outcome) || timeOuts >= kTimeOutsToSetAside || overBudget) {
            first = state != State::Blocked;
            if (budgetSpent)
                *budgetSpent = !IsBlocked(outcome) && timeOuts < kTimeOutsToSetAside;
            state = State::Blocked;
        } else if (pass == Pass::Probe && state == State::Probing) {
            // A silent source is probed again, one request at a time.
            state = timedOut ? State::Unknown : State::Open;
        }
    }
    m_changed.notify_all();
    return first;
}

bool SourceGates::OverBudget(LookupSource source, std::chrono::steady_clock::time_point now) const {
    const size_t at = static_cast<size_t>(source);
    return source != LookupSource::ItemPage && !m_answered[at] && m_firstAsked[at] &&
           now - *m_firstAsked[at] >= kServiceBudget;
}

void SourceGates::Abandon(LookupSource source, Pass pass) {
    if (pass != Pass::Probe)
        return;
    State& state = m_states[static_cast<size_t>(source)];
    {
        std::lock_guard lock(m_mutex);
        if (state == State::Probing)
            state = State::Unknown;
    }
    m_changed.notify_all();
}

std::string FormEncode(const std::string& utf8) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size() * 3);
    for (unsigned char c : utf8) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string ServiceABody(const std::string& itemUrl) {
    static const std::string button = FormEncode("查询");
    return "button=" + button + "&url=" + FormEncode(itemUrl);
}

std::string ServiceBBody(const std::string& itemId) {
    return "item_id=" + FormEncode(itemId);
}

LookupResult DelistLookup(const LookupContext& context, RowId row, LookupRun* run) {
    // The active page rule says where each source is asked and where its
    // answer holds the time; the lookup keeps it for the whole row.
    const std::shared_ptr<const PageRule> rule = RuleBook::Shared().Active();
    const RuleDefinition& rules = rule->Definition();
    const LookupRule& ruleA = rules.lookups[static_cast<size_t>(LookupSource::ServiceA)];
    const LookupRule& ruleB = rules.lookups[static_cast<size_t>(LookupSource::ServiceB)];
    const LookupRule& rulePage = rules.lookups[static_cast<size_t>(LookupSource::ItemPage)];

    ItemTable& table = context.table;
    const Endpoints& urls = context.urls;
    static const CancelToken never;
    const CancelToken& cancel = run ? *run->cancel : never;
    std::string itemUrl;
    std::string itemId;
    std::string found;

    for (int attempt = 0; attempt < kAttemptsA && found.empty(); ++attempt) {
        if (cancel.Cancelled() || table.PositionOf(row) < 0)
            return LookupResult::Stopped;
        itemId = table.CellById(row, kColItemId);
        itemUrl = table.CellById(row, kColAddress);
        SourceCall call(run, LookupSource::ServiceA, cancel);
        if (call.Skipped())
            continue;
        const PageAnswer answer =
            AskService(cancel, urls.serviceAHost, LookupBody(ruleA.path, itemUrl, itemId),
                       ruleA.method == "POST", LookupBody(ruleA.body, itemUrl, itemId),
                       rules.limits.serviceAnswerBytes);
        found = Slashes(TrimBlanks(FindLookupText(ruleA, rules.limits, answer.page)));
        call.Settle(answer, !found.empty());
    }
    for (int attempt = 0; attempt < kAttemptsB && found.empty(); ++attempt) {
        if (cancel.Cancelled())
            return LookupResult::Stopped;
        SourceCall call(run, LookupSource::ServiceB, cancel);
        if (call.Skipped())
            continue;
        const PageAnswer answer =
            AskService(cancel, urls.serviceBHost, LookupBody(ruleB.path, itemUrl, itemId),
                       ruleB.method == "POST", LookupBody(ruleB.body, itemUrl, itemId),
                       rules.limits.serviceAnswerBytes);
        found = Slashes(FindLookupText(ruleB, rules.limits, answer.page));
        call.Settle(answer, !found.empty());
    }
    if (found.empty()) {
        std::string page;
        bool stampFound = false;
        for (int attempt = 0; attempt < kAttemptsPage; ++attempt) {
            if (cancel.Cancelled())
                return LookupResult::Stopped;
            SourceCall call(run, LookupSource::ItemPage, cancel);
            if (call.Skipped()) {
                // A blocked item page gives nothing, as an unreachable one.
                page.clear();
                stampFound = false;
                break;
            }
            // The item page may share the marketplace's login; the services never do.
            const PageAnswer answer = ReadItemPage(cancel, itemUrl, context.cookie.For(itemUrl),
                                                   rules.limits.itemPageBytes);
            // A page past its cap, or one that broke HTTP or its encoding,
            // is no page: what came of it is not read for a stamp.
            page = answer.failure == RequestFailure::None ? answer.page : std::string();
            const std::string stamp = FindLookupText(rulePage, rules.limits, page);
            // A stamp of zeros is the moment 0 ("1970-1-1 08:00:00"), which
            // no item delists at: it counts as no stamp, like a page without one.
            stampFound = stamp.find_first_not_of('0') != std::string::npos;
            found = stampFound ? StampToDateText(stamp) : std::string();
            if (call.Settle(answer, stampFound)) {
                page.clear();
                break;
            }
            if (stampFound && !found.empty())
                break;
        }
        if (found.empty()) {
            // A stopped lookup leaves the cell as it was: the empty page is
            // the stop's, not the source's.
            if (cancel.Cancelled())
                return LookupResult::Stopped;
            if (page.empty()) {
                table.SetCellById(row, kColDelist, ConnectionErrorText());
                return LookupResult::Failed;
            }
            if (stampFound) {
                table.SetCellById(row, kColDelist, TimeErrorText());
                return LookupResult::Failed;
            }
            // A page without a stamp leaves the cell as it was.
            return LookupResult::Unchanged;
        }
    }
    // A text that reads as no date of the calendar the grid covers (month
    // 13, second 60, the year 1900 or 9999) is an answer with no usable
    // time: it is a failure, counted as one, never a delisting time.
    if (!IsUsableDelistTime(found)) {
        table.SetCellById(row, kColDelist, TimeErrorText());
        return LookupResult::Failed;
    }
    table.SetCellById(row, kColDelist, found);
    return LookupResult::Found;
}

}  // namespace dp
