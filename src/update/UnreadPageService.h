#pragma once
// What a run (the window's, or a batch's) does with a search page that no
// rule of its book reads: it asks the version host for newer signed rules
// (the pages of a press that meet it together ask once), and when none reads
// the page either, keeps the page in the diagnostics folder for the seller to
// send. The page jobs reach it through the collector's hook; the start's
// update goes through it too, so both share one pause.
#include <filesystem>
#include <string>

#include "collect/UnreadPageHook.h"
#include "rules/PageAnswer.h"
#include "rules/RuleBook.h"
#include "update/RulesUpdate.h"

namespace dp {

class UnreadPageService final : public UnreadPageHook {
  public:
    // `request`: the version host ("" none: nothing is asked), the keys, the
    // data folder (its rules/ and diagnostics/).
    UnreadPageService(RuleBook& book, RulesUpdateRequest request);

    // The start's update, and the one of a page no rule reads: newer signed
    // rules into the book. Any thread.
    RulesUpdateOutcome Update(const CancelToken& cancel);
    // For the page job: true when the update installed a rule, so the page
    // is worth reading again.
    bool UpdateRules(const CancelToken& cancel) override;

    // Keeps the answer (without cookie values or the query); the outcome
    // line's text, "页面结构已变化：这一页已保存在…，请发给我们" (UTF-8), or ""
    // when it could not be kept.
    std::string KeepPage(const std::string& url, const std::string& requestHeaders,
                         const PageAnswer& answer) override;

  private:
    RuleBook& m_book;
    std::filesystem::path m_dataFolder;
    RulesUpdater m_updater;
};

}  // namespace dp
