#pragma once
// What the press runner tells the seller about the pages and lookup sources
// of the work that has just completed: the counts and the completion message.
#include <array>
#include <string>
#include <vector>

#include "collect/PageOutcome.h"

namespace dp {

// The figures of the work that completed last.
struct WorkOutcomes {
    std::array<int, kPageOutcomeCount> pages{};  // search pages per outcome
    // Per lookup source, the number of presses whose lookups found it blocked.
    std::array<int, kLookupSourceCount> blockedSources{};
    // ... and set it aside after three time-outs in a row (not a block: the
    // marketplace did not refuse, it did not answer).
    std::array<int, kLookupSourceCount> silentSources{};

    int Pages(PageOutcome outcome) const { return pages[static_cast<size_t>(outcome)]; }
    // Search pages that came back as a login, verification or refusal.
    int BlockedPages() const;
    bool AnySourceBlocked() const;
};

WorkOutcomes CountOutcomes(const std::vector<PageReport>& pages,
                           const std::vector<SourceBlock>& blocks);

// The completion message of work whose pages and lookup sources ended as
// given, in the message language (Chinese unless a batch run under
// another locale asked for English). "数据采集完毕!" when every page was normal and no source was
// blocked (pages that came back empty while others held items are no news);
// the no-item text when pages were only empty; otherwise a message that
// names what happened, page by page when the pages differ, and what to do.
// `latestVersion`: the update check found this version to be the newest, so a
// changed page is named as one the program cannot read yet, with no advice to
// update.
std::string CompletionMessage(const std::vector<PageReport>& pages,
                              const std::vector<SourceBlock>& blocks, bool itemsFound,
                              bool latestVersion = false);

// "数据采集完毕!", the message of a completion with nothing to report.
const std::string& CompletionText();
// The message when no page held an item.
const std::string& NoItemsText();

// The first line of the message for one outcome of the search pages, e.g.
// "淘宝要求登录"; "" for a normal page.
const std::string& OutcomeTitle(PageOutcome outcome);
// What the seller can do about it.
const std::string& OutcomeHint(PageOutcome outcome);
// The line that tells that a page the active page rule could not read was
// read by another rule, which is in use from now on ("页面结构已变化，已改用页面规则：h5api
// 2026-12-20").
std::string RuleSwitchLine(const std::string& ruleLabel);
// The hint of a changed page when this version is the newest.
const std::string& ChangedPageLatestHint();

}  // namespace dp
