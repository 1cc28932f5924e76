/*
 * Tries every rule of the book on the first search page of one keyword and prints what each one
 * reads. RulesTry loads the optional cookie file and starts the demo marketplace when asked. It
 * then calls TryRule for each rule, which builds the rule's request, fetches it and reads the
 * answer, repeating only while a signed request's token is refused. The first rule whose reading
 * is Normal with items is named at the end and decides the exit code.
 */
#include "batch/RulesTry.h"

#include <cstdio>
#include <memory>

#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "cli/BatchWords.h"
#include "file/BoundedFile.h"
#include "net/WebRequest.h"
#include "rules/AnswerText.h"
#include "rules/RuleNames.h"
#include "rules/SearchAddressing.h"
#include "rules/SearchReading.h"
#include "text/Clock.h"
#include "text/ConsoleText.h"

namespace dp::batch {

using cli::Say;

namespace {

// Each line is flushed at once, so it shows before the next rule's request is made.
void PrintTryLine(const std::string& text) {
    WriteText(stdout, text + "\n");
    std::fflush(stdout);
}

// The token of a signed request: the part before "_" of the token cookie's
// value in the cookie text.
std::string TokenIn(const std::string& cookies, const std::string& name) {
    // An empty cookie name would match any "=", so a rule without a token cookie gets an empty
    // token.
    if (name.empty())
        return {};
    for (size_t at = 0; (at = cookies.find(name + "=", at)) != std::string::npos; ++at) {
        // A match counts only at the start of the text or after a space or ';'. For the name
        // "tok", the text "xtok=1; tok=abc_9" skips "xtok" and yields "abc".
        if (at != 0 && cookies[at - 1] != ' ' && cookies[at - 1] != ';')
            continue;
        const size_t start = at + name.size() + 1;
        // Without a following ';', the value runs to the end of the text.
        const std::string value = cookies.substr(start, cookies.find(';', start) - start);
        return value.substr(0, value.find('_'));
    }
    return {};
}

// The first page of the query read by `rule`, the token handshake of a
// signed request included.
SearchReading TryRule(const PageRule& rule, const RulesOptions& options,
                      const std::string& loginCookie, const SearchQuery& query) {
    const RuleDefinition& definition = rule.Definition();
    const SearchRequest& search = definition.request;
    // The first host setting or the demo counts as a host being chosen when RuleSearchHost picks
    // the host.
    const bool hostChosen = options.hosts.set[0] || options.hosts.demo;
    const std::string host =
        RuleSearchHost(definition, options.hosts.endpoints.searchHost, hostChosen, "");
    // Only a rule that asks for the login cookie is sent it; the others start with no cookies.
    std::string cookies = search.loginCookie ? loginCookie : std::string();
    // A signed request gets its token retries on top of the first attempt. With tokenRetries 2, a
    // refused token is tried three times in all.
    const int attempts = 1 + (search.signedRequest.used ? search.signedRequest.tokenRetries : 0);
    SearchReading reading;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // The time in milliseconds since the clock's epoch goes into the request, taken fresh for
        // each attempt.
        const int64_t timeMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(ClockNow().time_since_epoch())
                .count();
        const RuleRequest request = BuildSearchRequest(
            definition, host, query, TokenIn(cookies, search.signedRequest.tokenCookie), timeMs);
        std::string headers;
        for (const auto& [name, value] : search.headers)
            headers += name + ": " + value + "\r\n";
        PageAnswer answer;
        WebRequestOptions web;
        web.method = search.method == "POST" ? 1 : 0;
        // The cookie text is handed over by address, and each attempt takes its token from
        // whatever that text then holds.
        web.cookies = &cookies;
        web.headers = &headers;
        web.responseStatus = &answer.status;
        web.finalUrl = &answer.finalUrl;
        web.failure = &answer.failure;
        // The rule's own limit caps the size of the answer.
        web.maxResponseBytes = definition.limits.searchAnswerBytes;
        std::string responseHeaders;
        web.responseHeaders = &responseHeaders;
        answer.page =
            AnswerText(WebRequest(request.url, web), responseHeaders, definition.answer.charset);
        reading = ReadSearchAnswer(definition, answer, query.sort);
        // Only a refused token repeats; any other outcome, a failure included, ends the loop with
        // that reading.
        if (!reading.tokenRejected)
            break;
    }
    return reading;
}

}  // namespace

int RulesTry(RulesOptions options, const RuleBook& book) {
    std::string cookie;
    if (!options.cookieFile.empty()) {
        const InputFile input = ReadInputFile(options.cookieFile, kMaxCookieFileBytes,
                                              "the cookie file", "Cookie 文件");
        // The file is parsed only when it was read. Either error is printed and ends the try as a
        // bad option.
        CookieFile file = input.error.empty() ? ParseCookieFile(input.bytes) : CookieFile{};
        if (!input.error.empty() || !file.error.empty()) {
            PrintTryLine(input.error.empty() ? file.error : input.error);
            return kExitBadOption;
        }
        cookie = std::move(file.cookie);
    }
    // The demo marketplace is held here, so it runs for every rule tried and stops when the
    // function returns.
    std::unique_ptr<sim::SimMarketplace> demo;
    if (options.hosts.demo) {
        demo = cli::StartDemo(options.hosts);
        if (!demo) {
            PrintTryLine(Say("the demo marketplace cannot start", "演示市场无法启动"));
            return kExitRunError;
        }
        // A cookie file given on the command line wins over the demo's login cookie.
        if (cookie.empty())
            cookie = cli::kDemoLoginCookie;
    }
    SearchQuery query;
    query.keyword = options.keyword;
    std::string reader;
    for (const auto& rule : book.All()) {
        const SearchReading reading = TryRule(*rule, options, cookie, query);
        // A Normal outcome with no items does not count as reading the page; its line shows the
        // outcome's name instead.
        const bool reads = reading.outcome == PageOutcome::Normal && !reading.items.empty();
        PrintTryLine(rule->Label() + ": " +
                     (reads ? std::to_string(reading.items.size()) + Say(" items", " 件宝贝")
                            : std::string(reading.tokenRejected ? "token refused"
                                                                : OutcomeName(reading.outcome))));
        // Later rules that also read are printed but not named; the first one in the book's order
        // is kept.
        if (reads && reader.empty())
            reader = rule->Name();
    }
    PrintTryLine(reader.empty() ? Say("No rule reads the page.", "没有规则能读出这一页。")
                                : Say("Reads the page: ", "能读出这一页：") + reader);
    return reader.empty() ? kExitRunError : kExitDone;
}

}  // namespace dp::batch
