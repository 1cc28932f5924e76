#pragma once
// What a fetched page turned out to be, and what the session tells the seller
// about the pages and lookup sources of the work that has just completed.
// The markers that decide a page's outcome live in collect.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dp {

enum class PageOutcome : int {
    Normal,         // the page held the item list
    NoResults,      // a search page that says it found nothing
    Empty,          // an empty or failed answer (also an answer that is no known page)
    MarkupChanged,  // looks like a search page but holds none of the item list markup
    Login,          // a login page, or a redirect to one
    Verification,   // a slider, captcha or "unusual traffic" page
    Refused,        // HTTP 403, 429 or 503
};
inline constexpr int kPageOutcomeCount = 7;

// Login, verification and refusal: the marketplace is blocking this client.
// Such a page is never fetched again in the same press (that only makes the
// block worse), and a lookup source that answers so is skipped for the rest
// of its press.
constexpr bool IsBlocked(PageOutcome outcome) {
    return outcome == PageOutcome::Login || outcome == PageOutcome::Verification ||
           outcome == PageOutcome::Refused;
}

// The sources a lookup asks, in the order it asks them.
enum class LookupSource : int { ServiceA, ServiceB, ItemPage };
inline constexpr int kLookupSourceCount = 3;

// One search page of a press, as its job ended (not for a stopped job).
struct PageReport {
    uint64_t press = 0;   // the press serial
    std::string keyword;  // GBK, as the job searched for it
    int page = 0;         // 1 to 3
    PageOutcome outcome = PageOutcome::Empty;
    int items = 0;  // rows written
};

// A lookup source that a press's lookups found blocked (and then skipped).
struct SourceBlock {
    LookupSource source = LookupSource::ServiceA;
    PageOutcome outcome = PageOutcome::Refused;
};

// The figures of the work that completed last.
struct WorkOutcomes {
    std::array<int, kPageOutcomeCount> pages{};  // search pages per outcome
    // Per lookup source, the number of presses whose lookups found it blocked.
    std::array<int, kLookupSourceCount> blockedSources{};

    int Pages(PageOutcome outcome) const { return pages[static_cast<size_t>(outcome)]; }
    // Search pages that came back as a login, verification or refusal.
    int BlockedPages() const;
    bool AnySourceBlocked() const;
};

WorkOutcomes CountOutcomes(const std::vector<PageReport>& pages,
                           const std::vector<SourceBlock>& blocks);

// The completion message of work whose pages and lookup sources ended as
// given (GBK). "数据采集完毕!" when every page was normal and no source was
// blocked (pages that came back empty while others held items are no news);
// the no-item text when pages were only empty; otherwise a message that
// names what happened, page by page when the pages differ, and what to do.
// `latestVersion`: the update check found this version to be the newest, so a
// changed page is named as one the program cannot read yet, with no advice to
// update.
std::string CompletionMessage(const std::vector<PageReport>& pages,
                              const std::vector<SourceBlock>& blocks, bool itemsFound,
                              bool latestVersion = false);

// "数据采集完毕!", the message of a completion with nothing to report (GBK).
const std::string& CompletionText();
// The message when no page held an item (GBK).
const std::string& NoItemsText();

// The first line of the message for one outcome of the search pages, e.g.
// "淘宝要求登录"; "" for a normal page (GBK).
const std::string& OutcomeTitle(PageOutcome outcome);
// What the seller can do about it (GBK).
const std::string& OutcomeHint(PageOutcome outcome);
// The hint of a changed page when this version is the newest.
const std::string& ChangedPageLatestHint();

}  // namespace dp
